// The toast element registers its show function here while it is mounted,
// so any view can confirm an action without knowing where the toast lives.

type ShowToast = (text: string) => void;

let slot: ShowToast | null = null;

export function setToastSlot(show: ShowToast | null): void {
  slot = show;
}

export function showToast(text: string): void {
  slot?.(text);
}
