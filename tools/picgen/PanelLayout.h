#pragma once

// Where the per-patch panels' pictures lie in their panels and where their frames and
// captions stand, in the panels' design units. picgen draws the pictures from it; the panel
// tests hold the panels' controls against it.
namespace panel_layout
{
struct Box
{
    float x, y, w, h;

    constexpr float right() const { return x + w; }
    constexpr float bottom() const { return y + h; }
};

/** The part of its panel a picture covers: from (x, y), width wide and either height high or,
    when height is 0, heightBasis × picture height / picture width high. */
struct Frame
{
    float x, y, width, heightBasis, height;

    constexpr Box box (float pictureWidth, float pictureHeight) const
    {
        return { x, y, width, height > 0 ? height : heightBasis * pictureHeight / pictureWidth };
    }
};

// Quick-access knobs, as in the one-panel window (400 x 180, a panel 398 wide): the three
// knobs over the title at the left, each knob's caption in front of its button (x 200).
constexpr Frame knobFrame { 5, 5, 388, 388, 0 };
constexpr Box knobInset { 8, 8, 108, 112 };
constexpr Box knobTitle { 10, 84, 104, 20 };
constexpr Box knobMark (int i) { return { 15 + 33.0f * (float) i, 22, 28, 28 }; }
constexpr Box knobNumber (int i) { return { 15 + 33.0f * (float) i, 54, 28, 16 }; }
constexpr Box knobCaption (int i) { return { 120, 20 + 30.0f * (float) i, 74, 24 }; }

// Expression pedal, as in the one-panel window (590 x 295, a panel 588 wide, whose width the
// picture's height follows): the title, the page buttons' frame, one frame per column of lists
// (x 190 + 150 c) and the row captions in front of the first column.
constexpr Frame expFrame { 5, 5, 578, 588, 0 };
constexpr Box expTitle { 96, 2, 470, 18 };
constexpr Box expPageInset { 12, 22, 84, 104 };
constexpr Box expPedal { 22, 150, 64, 64 };
constexpr float expRowY[] = { 56, 83, 110, 177, 204 };   // module, effect, parameter, minimum, maximum
constexpr Box expColumn (int c) { return { 176 + 150.0f * (float) c, 22, 94, 210 }; }
constexpr Box expColumnNumber (int c) { return { 176 + 150.0f * (float) c, 30, 94, 20 }; }
constexpr Box expRule (int c) { return { 186 + 150.0f * (float) c, 155, 74, 0 }; }
constexpr Box expRowCaption (int row) { return { 98, expRowY[row], 72, 20 }; }
constexpr Box expRangeCaption { 98, 146, 72, 18 };

// CTRL footswitches, stretched over the one-panel window's panel from (8, 8) to 8 before its
// edges: 500 x 200 without the CTRL 4 tab, 500 x 250 with it. A frame holds the tabs, one the
// two rows of module tiles (x 108 to 480, y 23 to 146).
constexpr Frame ctrlFrame { 8, 8, 482, 0, 152 };
constexpr Frame ctrlFrameWithCtrl4 { 8, 8, 482, 0, 202 };
constexpr Box ctrlTabColumn { 14, 14, 72, 124 };
constexpr Box ctrlTabColumnWithCtrl4 { 14, 14, 72, 186 };
constexpr Box ctrlTileInset { 102, 17, 384, 136 };

// Effects loop, as in the tabbed view (a panel 640 wide): the send and return sliders
// (x 82, y 35 and 70) and the mode button (x 80, y 100), their captions in front.
constexpr Frame fxLoopFrame { 5, 5, 630, 630, 0 };
constexpr Box fxLoopTitle { 10, 6, 300, 20 };
constexpr Box fxLoopInset { 6, 28, 300, 104 };
constexpr Box fxLoopCaption[] = { { 10, 35, 64, 16 }, { 10, 70, 64, 16 }, { 10, 100, 64, 25 } };   // send, return, mode
} // namespace panel_layout
