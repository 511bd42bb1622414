/*
 * Reference-counts one shared pair of image lists across all TwwGridGlyphs objects. The first
 * holder's constructor loads both lists from bitmap resources, each later holder only counts, and
 * the last destructor deletes them. The accessors read the shared pointer, so they are valid only
 * while some holder exists.
 */
#include "grid/wwgridglyphs.h"

#include "platform/bitmap.h"
#include "platform/imagelist.h"
#include "platform/resources.h"

#include <memory>

namespace {

struct Lists {
    std::unique_ptr<TImageList> indicators;
    std::unique_ptr<TImageList> dropArrows;
};

int holders = 0;
Lists* lists = nullptr;

std::unique_ptr<TImageList> Load(int width, int height, std::initializer_list<const char*> names) {
    auto list = std::make_unique<TImageList>(width, height);
    for (const char* name : names) {
        const std::unique_ptr<TBitmap> glyph = LoadBitmapResource(QString::fromLatin1(name));
        list->AddMasked(*glyph, clWhite);
    }
    return list;
}

} // namespace

TwwGridGlyphs::TwwGridGlyphs() {
    // Both lists are built in a unique_ptr and published only after both loads, so a throwing load
    // leaves lists null and holders unchanged.
    if (holders == 0) {
        auto fresh = std::make_unique<Lists>();
        fresh->indicators = Load(
            6, 11, {"WWDBGARROW", "WWDBEDIT", "WWDBINSERT", "WWDBMULTISELECT", "WWDBMULTIARROW"});
        fresh->dropArrows = Load(13, 14, {"WWRIGHT", "WWLEFT"});
        fresh->dropArrows->SetBkColor(clWhite);
        lists = fresh.release();
    }
    ++holders;
}

TwwGridGlyphs::~TwwGridGlyphs() {
    if (--holders > 0) return;
    delete lists;
    lists = nullptr;
}

TImageList* TwwGridGlyphs::Indicators() const {
    return lists->indicators.get();
}

TImageList* TwwGridGlyphs::DropArrows() const {
    return lists->dropArrows.get();
}

int TwwGridGlyphs::Holders() {
    return holders;
}
