import { beforeEach, describe, expect, it } from 'vitest';
import { entry, snippet } from '../test/records';
import { usePanelStore } from './panelStore';
import { stackNumber, toggledStack, usePasteStack, type StackItem } from './pasteStack';

const text = (id: number, fields = {}): StackItem => ({ type: 'clipboard', entry: entry(id, fields) });
const image = (id: number): StackItem => ({ type: 'clipboard', entry: entry(id, { content_type: 'image' }) });
const snip = (id: number): StackItem => ({ type: 'snippet', snippet: snippet(id) });

const keys = (items: StackItem[]) => items.map((i) => (i.type === 'clipboard' ? `c${i.entry.id}` : `s${i.snippet.id}`));

describe('the order of a stack', () => {
  // Each case: the items toggled one after another, and the stack they leave.
  const table: Array<[string, StackItem[], string[]]> = [
    ['rows stack in the order they were added, not the list order', [text(3), text(1), text(2)], ['c3', 'c1', 'c2']],
    ['adding a stacked row again takes it out, the others keep their order', [text(1), text(2), text(3), text(2)], ['c1', 'c3']],
    ['a row taken out and added again goes to the end', [text(1), text(2), text(1), text(1)], ['c2', 'c1']],
    ['a history entry and a snippet with the same id are different items', [text(1), snip(1)], ['c1', 's1']],
    // A reload gives the same entry as a new object, with a new preview.
    ['the same entry as a new object is the same item', [text(1), text(1, { preview: 'changed' })], []],
  ];
  it.each(table)('%s', (_name, toggles, expected) => {
    let items: StackItem[] = [];
    for (const item of toggles) items = toggledStack(items, item);
    expect(keys(items)).toEqual(expected);
  });

  it('numbers the stacked items from 1 in the order added; an item not stacked has none', () => {
    const items = [text(7), snip(2), text(4)];
    expect([text(7), snip(2), text(4), text(2)].map((i) => stackNumber(items, i))).toEqual([1, 2, 3, null]);
  });
});

describe('the stack store', () => {
  beforeEach(() => usePasteStack.setState({ items: [] }));

  it('refuses to stack a picture, but a text and a snippet stack', () => {
    const { toggle } = usePasteStack.getState();
    expect(toggle(image(1))).toBe('refused');
    expect(toggle(text(2))).toBe('added');
    expect(toggle(snip(3))).toBe('added');
    expect(toggle(text(2))).toBe('removed');
    expect(keys(usePasteStack.getState().items)).toEqual(['s3']);
  });

  it('a deleted entry or snippet leaves the stack; the others keep their numbers in order', () => {
    const { toggle } = usePasteStack.getState();
    for (const item of [text(1), snip(1), text(2)]) toggle(item);
    usePanelStore.setState({ clipboardHistory: [entry(1), entry(2)], snippets: [snippet(1)] });
    usePanelStore.getState().removeClipboardEntry(1);
    expect(keys(usePasteStack.getState().items)).toEqual(['s1', 'c2']);
    usePanelStore.getState().removeSnippet(1);
    expect(keys(usePasteStack.getState().items)).toEqual(['c2']);
  });

  it('clear empties it', () => {
    usePasteStack.getState().toggle(text(1));
    usePasteStack.getState().clear();
    expect(usePasteStack.getState().items).toEqual([]);
  });
});
