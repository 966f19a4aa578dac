// Lint rules for the page: the React hooks rules, and the direction of
// dependencies between its folders (app -> features -> shared), which no
// compiler checks.
//
// The page is TypeScript 7, whose compiler has no JavaScript interface for a
// TypeScript-aware lint parser to use; Babel's parser reads the syntax
// instead (types are checked by `tsc`, not here).
import babelParser from '@babel/eslint-parser';
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

const FEATURES = ['desktop', 'history', 'preview', 'settings', 'snippets', 'stack', 'sync'];
const SHARED = ['components', 'hooks', 'layout', 'lib', 'store', 'styles'];

const featureBoundary = (feature) => ({
  files: [`src/features/${feature}/**/*.{ts,tsx}`],
  rules: {
    'no-restricted-imports': [
      'error',
      {
        patterns: [
          {
            regex: `^(\\.\\./)+(features/)?(${FEATURES.filter((f) => f !== feature).join('|')})(/|$)`,
            message: 'A feature never imports another feature: app/ hands in what it needs.',
          },
          {
            regex: '^(\\.\\./)+app(/|$)',
            message: 'Features do not import the composition in app/.',
          },
        ],
      },
    ],
  },
});

const sharedBoundary = {
  files: [`src/{${SHARED.join(',')}}/**/*.{ts,tsx}`],
  rules: {
    'no-restricted-imports': [
      'error',
      {
        patterns: [
          {
            regex: '^(\\.\\./)+(features|app)(/|$)',
            message: 'Shared code is used by features and app/, and imports neither.',
          },
        ],
      },
    ],
  },
};

export default [
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  {
    files: ['**/*.{js,mjs,ts,tsx}'],
    languageOptions: {
      parser: babelParser,
      parserOptions: {
        requireConfigFile: false,
        babelOptions: {
          babelrc: false,
          configFile: false,
          presets: [
            ['@babel/preset-typescript', { allExtensions: true, isTSX: true }],
          ],
        },
      },
      globals: { ...globals.browser, ...globals.node },
    },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // Type-only names (interfaces, type parameters) are the compiler's
      // business: with noUnusedLocals it already reports what is unused.
      'no-unused-vars': 'off',
      'no-undef': 'off',
    },
  },
  ...FEATURES.map(featureBoundary),
  sharedBoundary,
];
