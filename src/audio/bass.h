#pragma once
// Tembrola's audio engine, offered through the classic flat interface the player is
// written against: streams from URLs, playback, volume slides, header and metadata tags,
// a metadata callback, FFT data, the output level and per-thread error codes.
// Qt-free. Text is 8-bit; handles are 32-bit, 0 means none.
#include <cstdint>
#include <optional>
#include <string>

using DWORD = uint32_t;
using QWORD = uint64_t;
using BOOL = int;
using HSTREAM = DWORD;
using HCHANNEL = DWORD;
using HSYNC = DWORD;

#define BASSVERSION 0x204  // high word of BASS_GetVersion

// Error codes (BASS_ErrorGetCode), per thread
#define BASS_OK 0
#define BASS_ERROR_MEM 1
#define BASS_ERROR_FILEOPEN 2  // the stream could not be opened (dead host, 404, refused)
#define BASS_ERROR_DRIVER 3
#define BASS_ERROR_BUFLOST 4
#define BASS_ERROR_HANDLE 5  // invalid handle
#define BASS_ERROR_FORMAT 6
#define BASS_ERROR_INIT 8
#define BASS_ERROR_ALREADY 14
#define BASS_ERROR_ILLPARAM 20
#define BASS_ERROR_DEVICE 23
#define BASS_ERROR_NONET 32  // no connection could be made at all
#define BASS_ERROR_NOTAVAIL 37
#define BASS_ERROR_TIMEOUT 40   // the connection timed out
#define BASS_ERROR_FILEFORM 41  // unsupported format (also an HTML page)
#define BASS_ERROR_UNKNOWN -1

// BASS_Init flags
#define BASS_DEVICE_DSOUND 0x40000

// BASS_SetConfig / BASS_SetConfigPtr options
#define BASS_CONFIG_NET_PREBUF 15
#define BASS_CONFIG_NET_PROXY 17
#define BASS_CONFIG_NET_PLAYLIST 21
#define BASS_CONFIG_NET_TIMEOUT 11  // network timeout in ms

// Stream creation flags
#define BASS_STREAM_AUTOFREE 0x40000
#define BASS_STREAM_BLOCK 0x100000
#define BASS_STREAM_STATUS 0x800000

// BASS_StreamGetFilePosition modes
#define BASS_FILEPOS_CURRENT 0
#define BASS_FILEPOS_DOWNLOAD 1
#define BASS_FILEPOS_END 2
#define BASS_FILEPOS_START 3
#define BASS_FILEPOS_CONNECTED 4
#define BASS_FILEPOS_BUFFER 5

// BASS_ChannelGetTags types
#define BASS_TAG_HTTP 3
#define BASS_TAG_ICY 4
#define BASS_TAG_META 5

// BASS_ChannelSetSync types
#define BASS_SYNC_META 4

// Attributes
#define BASS_ATTRIB_VOL 2

// BASS_ChannelIsActive results
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2
#define BASS_ACTIVE_PAUSED 3

// BASS_ChannelGetData: FFT sizes (half that many magnitudes are returned)
#define BASS_DATA_FFT256 0x80000000
#define BASS_DATA_FFT512 0x80000001
#define BASS_DATA_FFT1024 0x80000002
#define BASS_DATA_FFT2048 0x80000003
#define BASS_DATA_FFT4096 0x80000004
#define BASS_DATA_FFT8192 0x80000005

struct BASS_CHANNELINFO {
    DWORD freq;   // sample rate
    DWORD chans;  // channel count
    DWORD flags;
    DWORD ctype;
    DWORD origres;  // source resolution in bits
    DWORD plugin;
    DWORD sample;
    const char* filename;
};

// Download callback: called with the server's status and header text and a length of 0
// once the headers are in (and with data blocks otherwise when asked for).
using DOWNLOADPROC = void (*)(const void* buffer, DWORD length, void* user);
// Sync callback, called on an engine thread.
using SYNCPROC = void (*)(HSYNC handle, DWORD channel, DWORD data, void* user);

DWORD BASS_GetVersion();
BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win, const void* clsid);
BOOL BASS_Free();
DWORD BASS_SetConfig(DWORD option, DWORD value);
BOOL BASS_SetConfigPtr(DWORD option, const void* value);
int BASS_ErrorGetCode();

// Opens a connection to `url` ahead of the stream creation calls, on a thread of its own and
// with the network settings in force now; it may be called before BASS_Init. The next FLAC or
// generic creation call for the same URL with the same settings takes that connection over
// (waiting for it while it is still being opened) instead of connecting again, and its status
// callback gets the stored headers as from a new connection. A call for another URL or with
// other settings drops it; so does BASS_Free, a newer early open, or keepMs passing after the
// connection is open without a taker.
BOOL tembrolaOpenEarly(const char* url, DWORD keepMs);

HSTREAM BASS_StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC proc,
                             void* user);
HSTREAM BASS_FLAC_StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC proc,
                                  void* user);
BOOL BASS_StreamFree(HSTREAM handle);
QWORD BASS_StreamGetFilePosition(HSTREAM handle, DWORD mode);

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);
// The returned text is the calling thread's own copy, valid until its next call for the same
// kind of tag.
const char* BASS_ChannelGetTags(DWORD handle, DWORD tags);
// The same tags as a copy of the caller's own (NUL-separated lines for HTTP and ICY, the
// metadata text for META); nullopt (and the error code) when there are none.
std::optional<std::string> tembrolaChannelTags(DWORD handle, DWORD tags);
HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC proc, void* user);
BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value);
BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time);
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL BASS_ChannelStop(DWORD handle);
DWORD BASS_ChannelIsActive(DWORD handle);
DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);

float BASS_GetVolume();
BOOL BASS_SetVolume(float volume);
