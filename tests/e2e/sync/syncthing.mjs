// Two real Syncthing instances on loopback that share one folder, for the
// sync suites and the sync bench. Every outward feature is off (discovery,
// relays, NAT, usage and crash reports, upgrades): traffic stays on this
// machine's loopback. Each instance is a process we stop by its id.
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { randomBytes } from 'node:crypto';
import { join } from 'node:path';
import { deadline, freePort, startProcess, stopProcess, waitFor } from '../harness.mjs';

export const FOLDER_ID = 'orvane-sync';

// `syncthing generate` makes the key pair and a configuration we replace;
// it prints the device id.
async function generate(home) {
  const output = await deadline(
    new Promise((resolveRun, reject) => {
      const child = spawn('syncthing', ['generate', `--home=${home}`], {
        env: { ...process.env, HOME: home, STNODEFAULTFOLDER: '1' },
        stdio: ['ignore', 'pipe', 'pipe'],
      });
      let text = '';
      child.stdout.on('data', (d) => (text += d));
      child.stderr.on('data', (d) => (text += d));
      child.on('error', reject);
      child.on('exit', (code) => (code === 0 ? resolveRun(text) : reject(new Error(`syncthing generate exited with code ${code}: ${text}`))));
    }),
    30000,
    'syncthing generate',
  );
  const id = /Device ID: ([A-Z0-9-]+)/.exec(output)?.[1];
  if (!id) throw new Error(`syncthing generate printed no device id: ${output}`);
  return id;
}

const escapeXml = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// The whole configuration of one instance: itself and the peer, one folder
// shared by both, the GUI and REST API on loopback with an API key.
function configXml({ self, peer, folderPath, watchDelayS, share }) {
  const device = (d) => `
    <device id="${d.id}" name="${escapeXml(d.name)}" compression="metadata" introducer="false">
        <address>tcp://127.0.0.1:${d.listenPort}</address>
        <paused>false</paused>
        <autoAcceptFolders>false</autoAcceptFolders>
    </device>`;
  const folder = `
    <folder id="${FOLDER_ID}" label="Orvane" path="${escapeXml(folderPath)}" type="sendreceive" rescanIntervalS="3600" fsWatcherEnabled="true" fsWatcherDelayS="${watchDelayS}" ignorePerms="false" autoNormalize="true">
        <filesystemType>basic</filesystemType>
        <device id="${self.id}"></device>
        <device id="${peer.id}"></device>
        <minDiskFree unit="%">0</minDiskFree>
        <markerName>.stfolder</markerName>
    </folder>`;
  return `<configuration version="36">${share ? folder : ''}${device(self)}${device(peer)}
    <gui enabled="true" tls="false" debugging="false">
        <address>127.0.0.1:${self.guiPort}</address>
        <apikey>${self.apiKey}</apikey>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:${self.listenPort}</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <stunKeepaliveStartS>0</stunKeepaliveStartS>
        <stunServer></stunServer>
        <urAccepted>-1</urAccepted>
        <urSeen>3</urSeen>
        <crashReportingEnabled>false</crashReportingEnabled>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <startBrowser>false</startBrowser>
        <announceLANAddresses>false</announceLANAddresses>
        <reconnectionIntervalS>1</reconnectionIntervalS>
        <minHomeDiskFree unit="%">0</minHomeDiskFree>
        <setLowPriority>false</setLowPriority>
    </options>
</configuration>
`;
}

// One REST call; resolves with the parsed JSON answer (or the text), rejects
// on a connection error or a status other than 2xx.
export function restCall(guiPort, apiKey, method, path, body) {
  return deadline(
    new Promise((resolveCall, reject) => {
      const data = body === undefined ? undefined : Buffer.from(JSON.stringify(body));
      const req = request(
        {
          host: '127.0.0.1',
          port: guiPort,
          method,
          path,
          headers: { 'X-API-Key': apiKey, ...(data ? { 'Content-Type': 'application/json', 'Content-Length': data.length } : {}) },
        },
        (res) => {
          let text = '';
          res.on('data', (d) => (text += d));
          res.on('end', () => {
            if (res.statusCode < 200 || res.statusCode > 299) {
              reject(new Error(`${method} ${path}: ${res.statusCode} ${text.trim()}`));
              return;
            }
            try {
              resolveCall(text ? JSON.parse(text) : null);
            } catch {
              resolveCall(text);
            }
          });
        },
      );
      req.on('error', reject);
      req.end(data);
    }),
    30000,
    `Syncthing ${method} ${path}`,
  );
}

// An instance made by prepare() and started by start().
class Instance {
  constructor({ name, home, folderPath }) {
    Object.assign(this, { name, home, folderPath, apiKey: randomBytes(16).toString('hex'), process: null });
  }

  rest(method, path, body) {
    return restCall(this.guiPort, this.apiKey, method, path, body);
  }

  start() {
    this.process = startProcess('syncthing', ['serve', `--home=${this.home}`, '--no-browser', '--no-restart', '--no-upgrade'], {
      env: { ...process.env, HOME: this.home, STNODEFAULTFOLDER: '1', STNOUPGRADE: '1' },
    });
    return waitFor(
      async () => {
        if (this.process.exitCode !== null) throw new Error(`syncthing ${this.name} exited: ${this.process.output}`);
        return (await this.rest('GET', '/rest/system/ping').catch(() => null))?.ping === 'pong';
      },
      { timeout: 60000, interval: 200, what: `Syncthing ${this.name} to answer` },
    );
  }

  async stop() {
    await stopProcess(this.process, 10000);
  }

  // Another device offline, and back: what a laptop leaving does.
  pause(deviceId) {
    return this.rest('POST', `/rest/system/pause?device=${deviceId}`);
  }

  resume(deviceId) {
    return this.rest('POST', `/rest/system/resume?device=${deviceId}`);
  }

  async connected(deviceId) {
    const { connections } = await this.rest('GET', '/rest/system/connections');
    return connections[deviceId]?.connected === true;
  }

  // Scans the folder now instead of waiting for the watcher; answers once
  // the scan is done.
  scan() {
    return this.rest('POST', `/rest/db/scan?folder=${FOLDER_ID}`);
  }

  folderStatus() {
    return this.rest('GET', `/rest/db/status?folder=${FOLDER_ID}`);
  }

  completion(deviceId) {
    return this.rest('GET', `/rest/db/completion?folder=${FOLDER_ID}&device=${deviceId}`);
  }
}

// Two instances sharing one folder, each with a fresh home (`homeA`,
// `homeB`: an Orvane test puts them where Orvane looks for Syncthing's
// configuration) and its own copy of the folder (`folderA`, `folderB`).
// Ports are chosen here. `watchDelayS`: the watcher's delay (1 s).
// `shareOn`: the instances whose configuration holds the folder from the
// start; another one gets it when Orvane adds it through the REST API.
export async function startSyncthingPair({ homeA, homeB, folderA, folderB, watchDelayS = 1, shareOn = ['A', 'B'] }) {
  const a = new Instance({ name: 'A', home: homeA, folderPath: folderA });
  const b = new Instance({ name: 'B', home: homeB, folderPath: folderB });
  for (const inst of [a, b]) {
    mkdirSync(inst.home, { recursive: true, mode: 0o700 });
    // The marker Syncthing looks for before it trusts a folder path.
    mkdirSync(join(inst.folderPath, '.stfolder'), { recursive: true });
    inst.id = await generate(inst.home);
    inst.listenPort = await freePort();
    inst.guiPort = await freePort();
  }
  for (const [self, peer] of [[a, b], [b, a]]) {
    const share = shareOn.includes(self.name);
    writeFileSync(join(self.home, 'config.xml'), configXml({ self, peer, folderPath: self.folderPath, watchDelayS, share }));
  }
  const pair = {
    a,
    b,
    // Both instances, whatever happened.
    async stop() {
      await Promise.all([a.stop(), b.stop()]);
    },
    // Each connected to the other.
    waitConnected(what = 'the two Syncthings to connect') {
      return waitFor(async () => (await a.connected(b.id)) && (await b.connected(a.id)), {
        timeout: 60000,
        interval: 250,
        what,
      });
    },
    // Both copies of the folder hold the same files: each side has scanned
    // (so a change the watcher has not reported yet is included), neither
    // needs anything, and each sees the other complete.
    async waitInSync(what = 'the folder to be in sync') {
      await waitFor(
        async () => {
          await Promise.all([a.scan(), b.scan()]);
          const [sa, sb] = await Promise.all([a.folderStatus(), b.folderStatus()]);
          const [ca, cb] = await Promise.all([a.completion(b.id), b.completion(a.id)]);
          return (
            sa.state === 'idle' && sb.state === 'idle' &&
            sa.needTotalItems === 0 && sb.needTotalItems === 0 &&
            ca.completion === 100 && cb.completion === 100 &&
            sa.globalFiles === sb.globalFiles && sa.globalDeleted === sb.globalDeleted &&
            sa.globalBytes === sb.globalBytes && sa.inSyncBytes === sa.globalBytes && sb.inSyncBytes === sb.globalBytes
          );
        },
        { timeout: 60000, interval: 250, what },
      );
    },
  };
  try {
    await Promise.all([a.start(), b.start()]);
  } catch (e) {
    await pair.stop();
    throw e;
  }
  return pair;
}

// The text of a file in one copy of the folder, or null.
export function readShared(folder, name) {
  try {
    return readFileSync(join(folder, name), 'utf8');
  } catch {
    return null;
  }
}
