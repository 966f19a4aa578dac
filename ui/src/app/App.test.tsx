import { render } from '@testing-library/react';
import { App } from './App';
import { expect, it } from 'vitest';

it('renders', () => {
  const { container } = render(<App />);
  expect(container.querySelector('.panel')).not.toBeNull();
});
