import { PanelShell } from '../features/shell/PanelShell';

export function App() {
  return <PanelShell />;
}
