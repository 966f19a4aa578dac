// A files entry's content is its URI list, one URI a line; the row shows the
// names, the card the local paths.

/** The URIs of a files entry's content. */
export function urisOf(content: string): string[] {
  return content
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '' && !line.startsWith('#'));
}

function decoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/** The local path of a file:// URI, decoded; null for any other URI. */
export function localPath(uri: string): string | null {
  const match = /^file:\/\/(localhost)?(\/[^?#]*)/i.exec(uri);
  if (!match?.[2]) return null;
  return decoded(match[2]);
}

/** The last segment of the URI's path, decoded: what the row shows. */
export function displayName(uri: string): string {
  const path = uri.replace(/[?#].*$/, '').replace(/\/+$/, '');
  const last = path.slice(path.lastIndexOf('/') + 1);
  return last === '' ? uri : decoded(last);
}

/** The text a files entry pastes as text only: the paths, one a line. */
export function pathsText(content: string): string {
  return urisOf(content)
    .map((uri) => localPath(uri) ?? uri)
    .join('\n');
}
