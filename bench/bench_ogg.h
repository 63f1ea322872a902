// Instruction counting of Ogg Vorbis streaming from disk (bench_oggstream.cpp).
#pragma once

namespace CantaboBench
{
// aJob "oggstream": a WavStream voice reads the whole file, 512 samples at a time; "oggstb": the
// packaged stb_vorbis opens the same file by name and decodes it frame by frame, reading it with its
// own stdio. aFile is the Ogg file, or null for one written here (10 s of a stereo chord at 44.1 kHz).
// "oggwrite" writes that file to aFile. Prints the frames decoded; returns the exit status.
int oggCallgrind(const char *aJob, const char *aFile);
} // namespace CantaboBench
