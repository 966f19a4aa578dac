import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The page is served from the application's own scheme as exactly three
// files: index.html, one script and one style sheet. Nothing may be split
// off or fetched from elsewhere at run time.
export default defineConfig({
  base: '/',
  plugins: [react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: false,
    rolldownOptions: {
      input: 'index.html',
      output: {
        entryFileNames: 'assets/index-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
        codeSplitting: false,
      },
    },
  },
});
