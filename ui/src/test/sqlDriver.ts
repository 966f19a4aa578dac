// Runs the core's SQL bridge as a child process (the orvane-sql-driver
// binary) and forwards the page's invoke() to it, so the data layer's tests
// run the real SQL against a real SQLite file.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

export const driverPath = process.env.ORVANE_SQL_DRIVER ?? resolve(__dirname, '../../../build/orvane-sql-driver');
export const driverExists = existsSync(driverPath);

// A request the driver never answers must fail the test, not hang the run.
const REQUEST_DEADLINE_MS = 10_000;

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
  timer: ReturnType<typeof setTimeout>;
}

export class SqlDriver {
  private readonly child: ChildProcessWithoutNullStreams;
  private readonly pending = new Map<number, Pending>();
  private lastId = 0;
  private stderr = '';
  readonly configDir: string;

  constructor() {
    this.configDir = mkdtempSync(join(tmpdir(), 'orvane-ui-db-'));
    this.child = spawn(driverPath, [], {
      env: { ...process.env, ORVANE_CONFIG_DIR: this.configDir },
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    this.child.stderr.on('data', (chunk: Buffer) => {
      this.stderr += chunk.toString();
    });
    createInterface({ input: this.child.stdout }).on('line', (line) => this.onLine(line));
    this.child.on('exit', (code, signal) => {
      const why = `the SQL driver exited (code ${code}, signal ${signal}): ${this.stderr}`;
      for (const [, p] of this.pending) {
        clearTimeout(p.timer);
        p.reject(new Error(why));
      }
      this.pending.clear();
    });
  }

  private onLine(line: string): void {
    const answer = JSON.parse(line) as { id: number; ok?: unknown; error?: string };
    const p = this.pending.get(answer.id);
    if (!p) return;
    this.pending.delete(answer.id);
    clearTimeout(p.timer);
    // The same shape the real transport gives: a plain message string.
    if ('error' in answer) p.reject(answer.error);
    else p.resolve(answer.ok);
  }

  request(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    const id = ++this.lastId;
    return new Promise((resolvePromise, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`the SQL driver hung on ${cmd}`));
      }, REQUEST_DEADLINE_MS);
      this.pending.set(id, { resolve: resolvePromise, reject, timer });
      this.child.stdin.write(JSON.stringify({ id, cmd, args }) + '\n');
    });
  }

  async stop(): Promise<void> {
    if (this.child.exitCode === null) {
      const exited = new Promise((r) => this.child.once('exit', r));
      this.child.stdin.end();
      const killer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(killer);
    }
    rmSync(this.configDir, { recursive: true, force: true });
  }
}

let current: SqlDriver | null = null;

export function startDriver(): SqlDriver {
  current = new SqlDriver();
  return current;
}

/** Stands in for ipc.invoke in tests that run against the real bridge. */
export function driverInvoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  if (!current) return Promise.reject('no SQL driver started');
  return current.request(cmd, args) as Promise<T>;
}

/**
 * Stands in for lib/ipc: commands go to the driver, events nowhere. Tests
 * mock lib/ipc with it straight from this module, which imports nothing of
 * the page: a mock that loaded the database client would wait on itself.
 */
export const driverIpc = { invoke: driverInvoke, listen: async () => () => undefined };
