// The grid's shared glyph lists: the indicator glyphs (6 x 11: the current record, edit, insert,
// multi-selected, current and multi-selected) and the column-drop arrows (13 x 14: right, left),
// black on white with white transparent, loaded from the resources WWDBGARROW ... WWLEFT. The
// first grid that exists loads them and the last one to go frees them: each grid holds a
// TwwGridGlyphs for its lifetime.
#pragma once

class TImageList;

enum TwwIndicatorGlyph {
    wwIndicatorArrow,
    wwIndicatorEdit,
    wwIndicatorInsert,
    wwIndicatorMultiSelect,
    wwIndicatorMultiArrow
};
enum TwwDropArrow { wwDropRight, wwDropLeft };

class TwwGridGlyphs {
public:
    TwwGridGlyphs();
    ~TwwGridGlyphs();
    TwwGridGlyphs(const TwwGridGlyphs&) = delete;
    TwwGridGlyphs& operator=(const TwwGridGlyphs&) = delete;

    TImageList* Indicators() const;
    TImageList* DropArrows() const;
    // How many grids hold the lists now (0: they are not loaded).
    static int Holders();
};
