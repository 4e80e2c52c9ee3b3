#pragma once
// Where the main window's controls stand on its control panel: one table, read by the
// window when it makes them and by the tests that check that the places fit together.

#include <string_view>

namespace ui {

struct ControlPlace {
    const char* name;   // the control's object name
    int x, y;           // top-left corner, in the panel
    int width, height;  // 0 x 0: a label, as large as its text
};

// In the order of the panel, top to bottom.
// clang-format off
inline constexpr ControlPlace kPanelPlaces[] = {
    {"NewBtn",          11,   6, 39, 20},
    {"PlayerNoEdit",    58,   6, 39, 24},
    {"StartBtn",        11,  32, 71, 20},
    {"StopBtn",         11,  58, 71, 20},
    {"Label1",          13,  83,  0,  0},
    {"ZugNo",           38,  83,  0,  0},
    {"NumberLabel",     13, 102,  0,  0},
    {"CubeNoLabel",     82, 102,  0,  0},
    {"TimerLabel",      13, 120,  0,  0},
    {"IntervallEdit",   13, 134, 58, 24},
    {"ShowResultBtn",   76, 160, 19, 17},
    {"ShowBox",          6, 162, 67, 14},
    {"ValueBtn",         6, 182, 91, 20},
    {"PlaceCheckBox",    6, 208, 83, 14},
    {"Label2",           6, 224,  0,  0},
    {"GameCounterEdit",  6, 237, 91, 24},
    {"InfoBtn",          8, 280, 89, 33},
    {"CloseBtn",         8, 328, 89, 33},
};
// clang-format on

// How far down the panel its controls reach: the lowest bottom edge of a control with a
// size in the table (the labels, sized by their text, all stand higher).
consteval int lowestPanelEdge() {
    int lowest = 0;
    for (const ControlPlace& place : kPanelPlaces)
        lowest = place.y + place.height > lowest ? place.y + place.height : lowest;
    return lowest;
}

// The place of the control named `name`. Evaluated while compiling: a name the table
// lacks is a compile error, not a control at 0, 0.
consteval ControlPlace panelPlace(std::string_view name) {
    for (const ControlPlace& place : kPanelPlaces)
        if (std::string_view(place.name) == name) return place;
    throw "no place for this control in kPanelPlaces";
}

}  // namespace ui
