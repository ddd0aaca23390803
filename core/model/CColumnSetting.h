// CColumnSetting: one column of the settings application's entry list: shown or not, its place
// among the shown columns and its width. A plain value.
#pragma once

struct CColumnSetting {
    bool visible = false;
    int position = 0;  // 0-based among the shown columns; 0 for a hidden one
    int width = 0;     // pixels
};
