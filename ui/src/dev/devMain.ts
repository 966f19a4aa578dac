// Development entry: the fake core, sample data, and a scene chosen by the
// query string (?scene=history|preview|snippets|snippet-preview|editor|settings|empty
// &transparent=1), then the real page start.
import { addHistory, addSnippet, installFakeCore } from './fakeCore';

const params = new URLSearchParams(location.search);
const scene = params.get('scene') ?? 'history';
window.__ORVANE__ = { platform: 'linux', transparent: params.get('transparent') === '1' };
installFakeCore();

function samplePng(width: number, height: number): string {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const g = canvas.getContext('2d')!;
  const gradient = g.createLinearGradient(0, 0, width, height);
  gradient.addColorStop(0, '#ff9500');
  gradient.addColorStop(1, '#007aff');
  g.fillStyle = gradient;
  g.fillRect(0, 0, width, height);
  g.fillStyle = '#ffffffcc';
  g.beginPath();
  g.arc(width * 0.3, height * 0.4, Math.min(width, height) * 0.2, 0, Math.PI * 2);
  g.fill();
  return canvas.toDataURL('image/png').slice('data:image/png;base64,'.length);
}

if (scene !== 'empty') {
  addHistory('git commit -m "Fix the tray icon on HiDPI screens"', {}, 90);
  addHistory('https://example.com/articles/clipboard-managers-on-linux', {}, 60);
  addHistory('', { content_type: 'image', content: samplePng(320, 200), preview: samplePng(80, 50) }, 45);
  addHistory(
    'Dear team,\n\nthe release is planned for Thursday. Please make sure every open review is closed by Wednesday noon, and that the change log is up to date.\n\nThanks!\n' +
      'A very long line without any spaces: ' + 'abcdefghij'.repeat(20),
    {},
    30,
  );
  addHistory('SELECT id, content FROM clipboard_history WHERE is_pinned = 1;', { is_pinned: 1 }, 20);
  addHistory('ssh deploy@build-01.internal', {}, 10);
  addHistory('Orvane keeps what you copy.', {}, 1);
  addSnippet('Home address', 'Main street 1\n12345 Springfield', 'Address', 50);
  addSnippet('Signature', 'Best regards,\nAlex', null, 40);
  addSnippet('Docker cleanup', 'docker system prune --all --volumes', 'Code', 5);
}

await import('../main');
const { usePanelStore } = await import('../store/panelStore');
const store = usePanelStore.getState();

const rowAt = (index: number) => document.querySelectorAll<HTMLElement>('.item-row')[index];
const hoverRow = (index: number) => {
  const row = rowAt(index);
  if (!row) return;
  const box = row.getBoundingClientRect();
  window.__orvaneEmit?.('native-mouse-moved', JSON.stringify({ x: box.left + 30, y: box.top + 5 }));
};

setTimeout(() => {
  if (scene === 'preview') hoverRow(3);
  if (scene === 'preview-image') hoverRow(4);
  if (scene === 'snippets' || scene === 'snippet-preview' || scene === 'editor') store.setActiveTab('snippets');
  if (scene === 'editor') setTimeout(() => store.setEditingSnippet(usePanelStore.getState().snippets[1] ?? null), 100);
  if (scene === 'snippet-preview') setTimeout(() => hoverRow(0), 100);
  if (scene === 'settings') store.setShowSettings(true);
  if (scene === 'hover') hoverRow(1);
  if (scene === 'search') store.setSearchQuery('nothing like this');
  if (scene === 'toast') void import('../lib/toast').then(({ showToast }) => showToast('Copied'));
}, 200);
