#pragma once

#include <string>

namespace palcut::core {

// The sheet the regions of a data file are cut from, as the file describes it.
struct DataSheet {
    std::string image;  // its file name
    int width = 0;
    int height = 0;
    std::string version;  // palcut's
};

// The sheet of the picture file `pictureFile` (a path), of that size, as
// palcut's data files describe it: the file's name without its folder, and
// this version of palcut.
DataSheet dataSheetOf(const std::string& pictureFile, int width, int height);

// The picture file `pictureFile` (a path) as a data file at `dataFile` (a
// path) names it: relative to the data file's folder, as engines look for
// it ("../hero.png" for a data file in out/ of the sheet hero.png beside
// out/), both taken from the working folder as they are spelt, without
// following links. Its file name alone when no path leads there.
std::string imageNameFor(const std::string& dataFile, const std::string& pictureFile);

// The base of the names palcut gives what it cuts from `pictureFile` (a
// path): the file's name without its extension, "sheet" of "art/sheet.bmp".
std::string sheetBaseName(const std::string& pictureFile);

// The name of the data file of the files cut from `pictureFile` (a path)
// unless another is given: "<base>.json", "sheet.bmp" giving "sheet.json".
std::string defaultDataFileName(const std::string& pictureFile);

// That name in `folder`.
std::string defaultDataFile(const std::string& folder, const std::string& pictureFile);

}  // namespace palcut::core
