#include "doc/SheetAtlas.h"

#include "base/Version.h"
#include "core/files/DataSheet.h"
#include "core/files/PictureFile.h"
#include "core/regions/RegionNames.h"

#include <vector>

namespace palcut::doc {

namespace {

// Named as "Export Regions" names their files, so that both data files name
// the frames alike.
std::vector<core::NamedRegion> filesOf(const Sheet& sheet)
{
    std::vector<core::NamedRegion> regions = sheet.regions().regions();
    core::nameFiles(regions, core::extensionOf(sheet.format()), "");
    return regions;
}

core::SetOptions optionsOf(const Sheet& sheet, const AtlasChoice& choice)
{
    core::SetOptions options;
    options.palette.palette = choice.palette;
    options.background = sheet.spriteSearch().background;
    options.palette.first = sheet.keptFirst().value_or(options.background);
    options.allowEmpty = choice.allowEmpty;
    options.ownBase = core::sheetBaseName(sheet.fileName());
    return options;
}

}  // namespace

SheetAtlas::SheetAtlas(const Sheet& sheet, const AtlasChoice& choice)
    : picture_(sheet.picture()),
      set_(picture_, filesOf(sheet), core::DataFileExtras{}, optionsOf(sheet, choice)),
      atlas_(picture_, set_,
             core::AtlasRequest{.atlasFile = choice.atlasFile,
                                .dataFile = core::defaultAtlasDataFile(choice.atlasFile),
                                .maxSize = choice.maxSize,
                                .padding = 0,
                                .version = base::Version,
                                .whenBusy = {}})
{
}

}  // namespace palcut::doc
