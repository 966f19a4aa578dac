// Between a choice that pastes and the panel being gone, the keys the user
// goes on typing are meant for the window the entry is pasted into, never
// for the panel: the page drops them (the core sends the paste once that
// window has the focus back, and the keys typed after it follow there).
// The hold ends when the panel hides, or when the choice failed and the
// panel stays.

/** Longest a hold may last, should the panel never report being hidden. */
export const HOLD_LIMIT_MS = 2000;

let heldUntil = 0;

export function holdKeys(now: number = Date.now()): void {
  heldUntil = now + HOLD_LIMIT_MS;
}

export function releaseKeys(): void {
  heldUntil = 0;
}

export function keysHeld(now: number = Date.now()): boolean {
  return now < heldUntil;
}
