// The mouse cursor of the whole program.
#pragma once

enum { VAL_DEFAULT_CURSOR = 0, VAL_HOUR_GLASS_CURSOR = 1, VAL_RESET_CURSOR = -1 };

// VAL_HOUR_GLASS_CURSOR shows the busy cursor over every window; the default
// cursor or -1 (reset) takes it away. Callable from any thread.
int SetMouseCursor(int cursorStyle);
