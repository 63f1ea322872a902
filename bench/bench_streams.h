// Instruction counting of sound files streamed from disk in the formats the frame decoders read
// (bench_streams.cpp); Ogg Vorbis has its own jobs (bench_ogg.h).
#pragma once

namespace CantaboBench
{
// aJob "streamwrite": writes aFile in aFormat ("wav", 16-bit PCM; "flac"; "mp3"): 10 s of a stereo
// chord at 44.1 kHz. "stream": a WavStream voice reads aFile to its end, 512 samples at a time.
// "decoder": the decoding library reads aFile itself as interleaved floats, 512 frames at a time
// (libsndfile for WAV and FLAC, libmpg123 for MP3, each with its own file access). Prints the frames
// read; returns the exit status.
int streamCallgrind(const char *aJob, const char *aFile, const char *aFormat);
// Writes aPath in aFormat ("wav", "flac", "mp3" or "ogg"): 10 s of a stereo chord at 44.1 kHz, the
// file every stream benchmark reads. False when libsndfile cannot write it.
bool writeStreamFile(const char *aPath, const char *aFormat);
} // namespace CantaboBench
