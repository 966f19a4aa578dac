import { describe, expect, it } from 'vitest';
import { displayName, localPath, pathsText, urisOf } from './fileList';

describe('files entries', () => {
  it.each([
    ['file:///home/me/Report%202024.pdf', '/home/me/Report 2024.pdf', 'Report 2024.pdf'],
    ['file://localhost/tmp/%C3%A9t%C3%A9', '/tmp/été', 'été'],
    ['file:///home/me/folder/', '/home/me/folder/', 'folder'],
    ['sftp://host/share/a.txt', null, 'a.txt'],
    ['file:///bad%zz', '/bad%zz', 'bad%zz'],
  ])('%s has the path %s and the name %s', (uri, path, name) => {
    expect(localPath(uri)).toBe(path);
    expect(displayName(uri)).toBe(name);
  });

  it('reads the list one URI a line and pastes the paths as text', () => {
    const content = 'file:///a%20b\r\n# note\n\nfile:///c';
    expect(urisOf(content)).toEqual(['file:///a%20b', 'file:///c']);
    expect(pathsText(content)).toBe('/a b\n/c');
  });
});
