#include "archive/archive_engine.h"

#include "archive/codec/crc.h"
#include "archive/codec/deflate_encoder.h"
#include "archive/zip/zip_archive.h"
#include "fs/spool_store.h"

void InitArchiveEngine() {
    InitSpoolStore();
    InitArchiveCrcTables();
    InitStaticDeflateTrees();
    RegisterZipArchiveClass();
}
