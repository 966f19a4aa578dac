// @vitest-environment node
// The settings' data functions against the real SQL bridge.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { storeSetting, useBridgeDatabase } from '../../test/bridgeDatabase';
import { getSetting, setSetting } from './api';

vi.mock('../../lib/ipc', async () => (await import('../../test/sqlDriver')).driverIpc);

describe('settings data against the real SQL bridge', () => {
  useBridgeDatabase();
  beforeEach(async () => {
    await storeSetting('history_limit', '500');
  });

  describe('settings', () => {
    it('answers null for a key that has no row', async () => {
      expect(await getSetting('no_such_key')).toBeNull();
    });

    it('reads the seeded limit and replaces it', async () => {
      expect(await getSetting('history_limit')).toBe('500');
      await setSetting('history_limit', '1000');
      expect(await getSetting('history_limit')).toBe('1000');
    });
  });
});
