#pragma once

// The program's icon: 24 x 24 in a handful of colours, as XPM lines.
// clang-format off
static const char* const QuillmereIcon[] = {
"24 24 7 1",
". c None",
"w c #FFFFFF",
"k c #404040",
"g c #9090A0",
"b c #1E3C8C",
"c c #4F7FD0",
"r c #8C3C1E",
"........................",
".....................bc.",
"....kkkkkkkkkkk.....bc..",
"....kwwwwwwwwwkk...bc...",
"....kwwwwwwwwwkwk.c.....",
"....kwwwwwwwwwkkkkbc....",
"....kwwwwwwwwwwwwbc.....",
"....kwwwwwwwwwwwck......",
"....kwgggggggggwbc......",
"....kwwwwwwwwwwbck......",
"....kwwwwwwwwwcwwk......",
"....kwggggggggbcwk......",
"....kwwwwwwwwbwwwk......",
"....kwwwwwwwwwwwwk......",
"....kwggggggbggwwk......",
"....kwwwwwwbwwwwwk......",
"....kwwwwwbwwwwwwk......",
"....kwgggggwwwwwwk......",
"....kwwwwbwwwwwwwk......",
"....kwwwwrwwwwwwwk......",
"....kwwwrwwwwwwwwk......",
"....kkkkrkkkkkkkkk......",
"........................",
"........................"
};
// clang-format on
