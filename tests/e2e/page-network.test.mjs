// The page reaches nothing outside the application: every kind of request
// to a server of this test (127.0.0.1 only) is refused before it leaves.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { sleep, sqlSelect, startDesktop, startSession, waitFor } from './harness.mjs';

let desktop;
let session;
let server;
const received = [];

before(async () => {
  server = createServer((request, response) => {
    received.push(`${request.method} ${request.url}`);
    response.end('ok');
  });
  server.on('upgrade', (request, socket) => {
    received.push(`upgrade ${request.url}`);
    socket.destroy();
  });
  server.on('connection', () => received.push('connection'));
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  desktop = await startDesktop();
  session = await startSession(desktop);
});

after(async () => {
  await session?.stop();
  await desktop?.stop();
  await new Promise((r) => server.close(r));
});

test('fetch, XHR, beacons, images and WebSockets never reach a server', async () => {
  const { port } = server.address();
  const base = `http://127.0.0.1:${port}`;
  // The page must be up (its database loaded) for the attempt to count.
  await waitFor(async () => (await sqlSelect(session.driver, 'SELECT 1 AS one')).length === 1, {
    what: 'the page to answer',
  });
  const outcomes = await session.driver.executeAsyncScript(
    `const [base, done] = arguments;
     const results = {};
     const settle = (name, promise) => promise.then(() => (results[name] = 'went out'), (e) => (results[name] = 'refused: ' + e));
     const attempts = [
       settle('fetch', fetch(base + '/fetch')),
       settle('xhr', new Promise((ok, no) => {
         const x = new XMLHttpRequest();
         x.open('GET', base + '/xhr');
         x.onload = ok;
         x.onerror = () => no('error');
         x.send();
       })),
       settle('image', new Promise((ok, no) => {
         const i = new Image();
         i.onload = ok;
         i.onerror = () => no('error');
         i.src = base + '/image.png';
       })),
       settle('websocket', new Promise((ok, no) => {
         const s = new WebSocket(base.replace('http', 'ws') + '/socket');
         s.onopen = ok;
         s.onerror = () => no('error');
       })),
     ];
     try {
       results.beacon = navigator.sendBeacon(base + '/beacon', 'x') ? 'queued' : 'refused';
     } catch (e) {
       results.beacon = 'refused: ' + e;
     }
     Promise.all(attempts).then(() => done(results));`,
    base,
  );
  // A beacon goes out in the background: give everything time to arrive.
  await sleep(2000);
  assert.deepEqual(received, [], `the server was reached: ${JSON.stringify(outcomes)}`);
  for (const name of ['fetch', 'xhr', 'image', 'websocket']) assert.match(outcomes[name], /^refused/, name);
  // The page's own channel still works.
  assert.deepEqual(await sqlSelect(session.driver, 'SELECT 2 AS two'), [{ two: 2 }]);
});
