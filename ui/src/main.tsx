// Page start: the platform classes first, so the first paint is already
// laid out for this platform, then the shell.
import { createRoot } from 'react-dom/client';
import './styles/theme.css';
import { App } from './app/App';
import { applyPlatformClasses, windowIsTransparent } from './layout/windowLayout';
import { isMac } from './store/platform';

applyPlatformClasses(document.documentElement, isMac, windowIsTransparent());

const root = document.getElementById('root');
if (root) createRoot(root).render(<App />);
