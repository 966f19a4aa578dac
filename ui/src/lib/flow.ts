/**
 * Runs a user-triggered flow to its end without waiting for it. The panel
 * reports no failure to the user: a failed step just ends the flow and what
 * is shown stays as it was. The failure still goes to the console.
 */
export function detach(flow: Promise<unknown>): void {
  flow.catch((failure: unknown) => console.error(failure));
}
