/*
 * Fills the process-wide tables and registrations that the archive formats share. The spool store,
 * checksum tables and deflate trees come first, then one class per format, so a registered class
 * finds them ready; the empty layouts come last.
 */
#include "archive/archive_engine.h"

#include "archive/arj/arj_archive.h"
#include "archive/arj/arj_empty.h"
#include "archive/codec/crc.h"
#include "archive/codec/deflate/deflate_encoder.h"
#include "archive/gzip/gzip_archive.h"
#include "archive/gzip/gzip_empty.h"
#include "archive/lha/lha_archive.h"
#include "archive/lha/lha_empty.h"
#include "archive/rar/rar_archive.h"
#include "archive/rar/rar_empty.h"
#include "archive/tar/tar_archive.h"
#include "archive/tar/tar_empty.h"
#include "archive/zip/zip_archive.h"
#include "archive/zip/zip_empty.h"
#include "fs/containers/empty_archive_layout.h"
#include "fs/containers/spool_store.h"

// Layouts are handed over by address, so they must be objects that live as long as the program. A
// new format needs a line here and a class registration below.
void RegisterEmptyArchiveLayouts() {
    SetEmptyArchiveLayout(kEmptyArj, &kEmptyArjLayout);
    SetEmptyArchiveLayout(kEmptyRar, &kEmptyRarLayout);
    SetEmptyArchiveLayout(kEmptyZip, &kEmptyZipLayout);
    SetEmptyArchiveLayout(kEmptyLha, &kEmptyLhaLayout);
    SetEmptyArchiveLayout(kEmptyTar, &kEmptyTarLayout);
    SetEmptyArchiveLayout(kEmptyGzip, &kEmptyGzipLayout);
}

void InitArchiveEngine() {
    InitSpoolStore();
    InitArchiveCrcTables();
    InitStaticDeflateTrees();
    RegisterZipArchiveClass();
    RegisterTarArchiveClass();
    RegisterLhaArchiveClass();
    RegisterArjArchiveClass();
    RegisterGzipArchiveClass();
    RegisterRarArchiveClass();
    RegisterEmptyArchiveLayouts();
}
