// A 3840x2160 screenshot-like PNG (gradient, boxes, lines of text) drawn with
// ImageMagick: the capture the memory benches take.
import { execFileSync } from 'node:child_process';

export function screenshotPng(path) {
  const draw = [];
  for (let i = 0; i < 12; i++) draw.push('-fill', i % 2 ? '#ffffff' : '#2b303b', '-draw', `rectangle ${200 + i * 280},${150 + i * 120} ${1400 + i * 200},${900 + i * 90}`);
  for (let i = 0; i < 60; i++) draw.push('-fill', '#333333', '-pointsize', '22', '-annotate', `+${240 + (i % 3) * 900}+${200 + i * 30}`, `Line ${i} of text on a screen ${i * 7919}`);
  execFileSync('convert', ['-size', '3840x2160', 'gradient:#dfe6ee-#8aa4c0', ...draw, '-depth', '8', `PNG32:${path}`]);
}
