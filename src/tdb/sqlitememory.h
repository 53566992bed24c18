#pragma once

namespace sqlitedb {

// Gives SQLite blocks of a mebibyte or more in mappings of their own, so that what it copies of a
// huge text leaves nothing resident once freed; smaller ones come from malloc. Takes effect only
// before SQLite's first use in the process, and only once.
void placeLargeBlocksInOwnMappings();

}  // namespace sqlitedb
