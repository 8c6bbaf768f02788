// Task error codes of the main program.
//
// Every function of the main program reports failure through the running
// task's 32-bit error code: it calls SetTaskError(code) and returns a neutral
// result, and its caller learns the code with TakeTaskError. The numbers are
// fixed; several small numbers carry different meanings in different areas of
// the program, so each meaning has its own name here even where two names
// share one value. Test a code against the name that fits the code you called.
#pragma once

// General codes

// no error; SetTaskError(kErrNone) clears a stale code before a step that may fail
constexpr int kErrNone = 0;

// out of memory: the emergency reserve was not had at start (memory manager), or an archive's output window or the viewer's line table could not be allocated
constexpr int kErrOutOfMemory = 1;
// an archive or other object failed to open (archive readers that find no signature); the file-system factory reports it and turns it into kErrWrongFormat
constexpr int kErrOpenFailed = 1;
// a file set could not be built: its message was shown, or the user cancelled the window choice, or the owner's stop flag ended the walk (file sets)
constexpr int kErrFileSetFailed = 1;

// a data file of the program is damaged; start-up ends with the faulty-data-file message (set-up at start)
constexpr int kErrFaultyDataFile = 2;
// a new archive or disk image could not be created, or the user cancelled its creation (new-container code)
constexpr int kErrNewContainerFailed = 2;
// the spool store could not take or give back archive data (archive engine)
constexpr int kErrSpoolFailed = 2;
// a file could not be opened, read or positioned while the editor or viewer loaded or searched it
constexpr int kErrFileLoadFailed = 2;

// a Windows function or resource is missing or could not be made (start-up binding, GUI start-up, icon store, bitmaps, taskbar drop window)
constexpr int kErrSystemResource = 3;
// the print dialog was cancelled or failed, so no print job was made (printing)
constexpr int kErrPrintDialogCancelled = 3;

// the program's own path could not be determined (program paths at start-up)
constexpr int kErrProgramPathUnknown = 4;

// on Windows 95 the Velwin95 library or one of its functions is missing (start-up binding)
constexpr int kErrVelwin95Missing = 5;

// the file holds a NUL byte and cannot be loaded as text (editor load)
constexpr int kErrFileHasNulByte = 1000;

// a file set found nothing and was asked to fail silently instead of showing a message (file sets; find files skips such a path)
constexpr int kErrEmptyFileSet = 2002;

// the window closed itself or the user left a dialog without running it; the event is finished and the caller stops (dialogs, message boxes, windows)
constexpr int kErrCancelled = 3000;
constexpr int ErrCancelled = kErrCancelled;            // the same code under its established name
// the focus control refused to give up the focus, so the focus change and any synthetic click are dropped (controls, window framework)
constexpr int kErrFocusRefused = 3000;

// the event was handled and its handler already released the input loop; nothing more to do (event handlers, message boxes, input checks)
constexpr int kErrHandled = 3001;
// a running instance took over the command line, so this start ends without a message (GUI start-up)
constexpr int kErrHandedToRunningInstance = 3001;

// a file window could not be built: drive not ready, file system or start directory unreachable, or the view closed meanwhile (file windows)
constexpr int kErrWindowNotBuilt = 3002;

// the printer or the user gave up a print job after its question or message was shown (printing)
constexpr int kErrPrintingAbandoned = 4000;

// a configuration section or key is missing; callers take the code and use their default (configuration store)
constexpr int kErrConfigMissing = 5000;
constexpr int ErrConfigMissing = kErrConfigMissing;    // the same code under its established name

// a configuration value is malformed or out of range; callers take the code and use their default (configuration store)
constexpr int kErrConfigBadValue = 5001;
constexpr int ErrConfigBadValue = kErrConfigBadValue;  // the same code under its established name
// a file is not of the expected archive or image kind, or its structure is damaged (archive and image readers, file-system factory, FAT chain walk)
constexpr int kErrWrongFormat = 5001;
// a container class recognised its format in the file and found it damaged, so that no other class may read it
// as something else (a TAR inside gzip); the file-system factory ends its trials and reports kErrWrongFormat
constexpr int kErrDamagedContainer = 5002;

// a number text is malformed or out of range (string to number conversion)
constexpr int kErrBadNumber = 6000;
constexpr int ErrBadNumber = kErrBadNumber;            // the same code under its established name

// File-system, stream and archive codes

// memory ran short while a directory was read or a file was loaded into the editor (file systems, editor)
constexpr int kErrNoMemoryWhileReading = 11001;
// a bitmap resource could not be loaded or measured (bitmap cells)
constexpr int kErrBitmapLoadFailed = 11001;
// a drive cannot be reached: its file system could not be built or the drive is reserved by a disk copy or format (drive file systems)
constexpr int kErrDriveInaccessible = 11002;
// a directory cannot be read (directory listings)
constexpr int kErrDirectoryUnreadable = 11003;
// a file cannot be opened; also a stream that lost its file while switching to writing, or a direct archive transfer that did not start (file systems, streams)
constexpr int kErrFileOpenFailed = 11004;
// fewer bytes than asked could be read; at the end of a file this is the normal end-of-data signal (file reads)
constexpr int kErrShortRead = 11005;
// the data carrier is full (file writes)
constexpr int kErrDiskFull = 11006;
// positioning or a size query failed, or a seek target was negative (file systems, streams)
constexpr int kErrSeekFailed = 11007;
// reading or setting file times failed (file systems)
constexpr int kErrFileTimesFailed = 11008;
// reading or setting attributes failed (file systems)
constexpr int kErrAttributesFailed = 11009;
// a directory cannot be created (file systems)
constexpr int kErrCreateDirectoryFailed = 11010;
// a file cannot be deleted (file systems)
constexpr int kErrDeleteFileFailed = 11011;
// a directory cannot be removed (file systems)
constexpr int kErrRemoveDirectoryFailed = 11012;
// reading failed, or archived data is damaged or missing (file reads, archive extraction)
constexpr int kErrReadFailed = 11013;
// writing failed (file writes, archive extraction and packing)
constexpr int kErrWriteFailed = 11014;
// closing a file failed (file systems)
constexpr int kErrCloseFailed = 11015;
// the directory exists already; counts as created and is not reported (directory creation)
constexpr int kErrDirectoryExists = 11016;
// moving or renaming an entry failed (file systems)
constexpr int kErrMoveFailed = 11017;
// the new name exists already (rename)
constexpr int kErrNameExists = 11018;
// the free or total space of the data carrier cannot be determined (file systems)
constexpr int kErrCapacityUnknown = 11019;
// the volume label cannot be changed (file systems, archives)
constexpr int kErrLabelFailed = 11020;
// the floppy format does not suit the drive type (raw floppy access)
constexpr int kErrFloppyFormatUnsupported = 11021;
// formatting a floppy track failed (raw floppy access)
constexpr int kErrFloppyFormatFailed = 11022;
// verifying floppy sectors failed (raw floppy access)
constexpr int kErrFloppyVerifyFailed = 11023;
// writing floppy sectors failed (raw floppy access)
constexpr int kErrFloppyWriteFailed = 11024;
// reading floppy sectors failed (raw floppy access)
constexpr int kErrFloppyReadFailed = 11025;
// the file size cannot be changed (set end of file, stream truncation)
constexpr int kErrSetSizeFailed = 11026;
// moving data inside a file failed (stream data move used by archive rewrites)
constexpr int kErrMoveDataFailed = 11027;
// the recycle bin did not take a file the caller asked to recycle; the file is still there (native drives)
constexpr int kErrRecycleBinRefused = 11028;
// the user answered a retry question with Cancel; file-system primitives replace it by their own code
constexpr int kErrRetryCancelled = 11099;
// a refusal was already shown to the user, so callers must not report it again (file-system factory, solid archive cache)
constexpr int kErrAlreadyReported = 11099;

// the entry does not exist, or its drive is reserved (entry look-up, file set of one path)
constexpr int kErrEntryNotFound = 12001;
// a stream is not open, or its file could not be taken for the stream (buffered streams)
constexpr int kErrStreamNotOpen = 12001;
// opening for writing failed and the file is open for reading again (reopen for writing)
constexpr int kErrOpenedReadOnly = 12002;
// a stream was read while open for writing only, or written while open for reading only (buffered streams)
constexpr int kErrWrongStreamMode = 12002;
// another stream or user holds the file, so it cannot be switched to writing (buffered streams), or another process holds it open (opening a file on a drive)
constexpr int kErrFileInUse = 12003;
// a path component exists only under its other (short or long) name form, or not at all (entry look-up, path normalisation)
constexpr int kErrOtherNameForm = 12004;

// a file set was refused while or after its directory was compared with the running operations: entries in use or the named entry unusable (file sets)
constexpr int kErrFileSetConflict = 13001;
// a file set was refused before that comparison: path not normalisable, drive reserved or directory unavailable (file sets)
constexpr int kErrFileSetNotPlaced = 13002;

// File-system error numbers

// Error numbers of file-system error messages. 0 to 95 are the DOS and Win32
// error numbers as a disk operation or system call reports them; 96 to 107
// are the file-system layer's own. Only the numbers that have a message text
// are named; the others (0, 1, 6, 7, 9, 10, 12, 14, 17, 22, 31, 33, 37-49,
// 65, 73-79, 81, 83, 91-95) show no error text. These values can also arrive
// as task error codes when a file-system layer passes them through, so a
// small task error code may be one of these instead of a general code above.
enum FileError : int {
  kFileErrNone = 0,                      // no error number
  kFileErrFileNotFound = 2,              // cannot find the file
  kFileErrPathNotFound = 3,              // cannot find the path
  kFileErrTooManyOpenFiles = 4,          // too many files are open at the same time
  kFileErrAccessDenied = 5,              // access denied
  kFileErrNotEnoughMemory = 8,           // not enough memory
  kFileErrWrongFormat = 11,              // wrong format
  kFileErrFaultyData = 13,               // faulty data
  kFileErrUnknownDrive = 15,             // unknown drive
  kFileErrCurrentDirectory = 16,         // the current directory cannot be removed
  kFileErrNoMoreData = 18,               // no further data
  kFileErrWriteProtected = 19,           // the data carrier is write protected
  kFileErrUnknownUnit = 20,              // unknown drive (unit not known to the device)
  kFileErrDriveNotReady = 21,            // drive is not ready; also a refused write access to an image or archive
  kFileErrCrc = 23,                      // CRC check sum error
  kFileErrWrongSize = 24,                // wrong file size
  kFileErrSeek = 25,                     // search (seek) error
  kFileErrUnknownMedia = 26,             // unknown drive type
  kFileErrSectorNotFound = 27,           // cannot find the sector
  kFileErrOutOfPaper = 28,               // printer is out of paper
  kFileErrWriteFault = 29,               // write error
  kFileErrReadFault = 30,                // read error
  kFileErrSharingViolation = 32,         // error during shared file access
  kFileErrWrongDisk = 34,                // unauthorised disk change
  kFileErrNoFcb = 35,                    // FCB not available
  kFileErrNetListFull = 36,              // insufficient space in the network list
  kFileErrNetNotSupported = 50,          // network function is not supported
  kFileErrRemoteUnreachable = 51,        // cannot access remote computer
  kFileErrDuplicateNetName = 52,         // the name exists several times in the network
  kFileErrNetPathUnknown = 53,           // drive is unknown in the network
  kFileErrNetworkBusy = 54,              // the network is busy
  kFileErrNetDeviceGone = 55,            // the drive does not exist in the network any more
  kFileErrNetBiosCommands = 56,          // NetBios error (command limit)
  kFileErrNetAdapter = 57,               // error in the network adapter
  kFileErrBadNetReply = 58,              // faulty reply from the network
  kFileErrNetwork = 59,                  // network error
  kFileErrRemoteAdapter = 60,            // incompatible network adapter on the remote computer
  kFileErrPrintQueueFull = 61,           // printer queue is full
  kFileErrPrintSpoolFull = 62,           // not enough memory to print the file
  kFileErrPrintCancelled = 63,           // printing the file has been cancelled
  kFileErrNetNameDeleted = 64,           // network name deleted
  kFileErrBadNetDeviceType = 66,         // invalid network drive type
  kFileErrBadNetName = 67,               // unknown network name
  kFileErrNetNameTooLong = 68,           // network name too long
  kFileErrNetBiosSessions = 69,          // NetBios error (session limit)
  kFileErrSharingPaused = 70,            // shared file access suspended for a short time
  kFileErrNetRequestRefused = 71,        // network request has not been accepted
  kFileErrRedirectionPaused = 72,        // drive and file redirection is currently inactive
  kFileErrExists = 80,                   // the file does already exist
  kFileErrCannotMake = 82,               // cannot create directory (or entry)
  kFileErrTooManyRedirections = 84,      // too many redirections
  kFileErrDoubleRedirection = 85,        // double redirection
  kFileErrInvalidPassword = 86,          // invalid password
  kFileErrInvalidParameter = 87,         // invalid parameter
  kFileErrNetDrive = 88,                 // error in network drive
  kFileErrNetUnsupported = 89,           // function is not supported by the network
  kFileErrComponentMissing = 90,         // a needed system component is not installed
  kFileErrDiskFull = 96,                 // the data carrier is full (not shown in report mode 2)
  kFileErrRootDirectoryFull = 97,        // the root directory is full (disk images)
  kFileErrMultiVolumeReadOnly = 98,      // parts of a multi-volume archive cannot be modified
  kFileErrPartlyInVolume = 99,           // the file is only partly in this multi-volume archive
  kFileErrVersionUnsupported = 100,      // archive version is not supported
  kFileErrPasswordRequired = 101,        // password is required
  kFileErrWrongPassword = 102,           // incorrect password
  kFileErrLockedArchive = 103,           // modifying locked archives is not permitted
  kFileErrSolidArchive = 104,            // modifying solid archives is not supported
  kFileErrTempSpaceShort = 105,          // not enough temporary space on the drive for temporary files
  kFileErrPathTooLong = 106,             // a path is limited to 99 characters (TAR names)
  kFileErrGzipSingleFile = 107,          // a GZIP archive holds exactly one file
  kFileErrTooLargeForFormat = 108,       // the archive format cannot describe so many members, or sizes or offsets of 4 GiB and more
  kFileErrDirectoryNotEmpty = 109,       // the directory is not empty (disk images and archives)
  kFileErrImageDamaged = 110,            // the structure of a disk image is damaged (boot sector, FAT chain, directory)
  kFileErrSymbolicLink = 111,            // the member is a symbolic link, which is not extracted
  kFileErrSparseFile = 112,              // the member is a sparse file, which is not extracted
};

// first number that belongs to the file-system layer itself, and one past the last number
constexpr int kFileErrFirstOwn = 96;
constexpr int kFileErrLimit = 113;
