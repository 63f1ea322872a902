// Which console objects are built into this program: 1 when the class and its flat functions exist.
// An object whose flag is 0 is still listed by help; calling it says that it is not available yet.
// See the top of cantabo_flat_table.h for what else an object needs before its flag is set.
#pragma once

#define CANTABO_FLAT_AVAILABLE_Cantabo 1
#define CANTABO_FLAT_AVAILABLE_Ay 1
#define CANTABO_FLAT_AVAILABLE_BassboostFilter 1
#define CANTABO_FLAT_AVAILABLE_BiquadResonantFilter 1
#define CANTABO_FLAT_AVAILABLE_Bus 1
#define CANTABO_FLAT_AVAILABLE_DCRemovalFilter 1
#define CANTABO_FLAT_AVAILABLE_EchoFilter 1
#define CANTABO_FLAT_AVAILABLE_FFTFilter 1
#define CANTABO_FLAT_AVAILABLE_FlangerFilter 1
#define CANTABO_FLAT_AVAILABLE_FreeverbFilter 1
#define CANTABO_FLAT_AVAILABLE_LofiFilter 1
#define CANTABO_FLAT_AVAILABLE_Monotone 1
#define CANTABO_FLAT_AVAILABLE_Noise 1
#define CANTABO_FLAT_AVAILABLE_Openmpt 1
#define CANTABO_FLAT_AVAILABLE_Queue 1
#define CANTABO_FLAT_AVAILABLE_RobotizeFilter 1
#define CANTABO_FLAT_AVAILABLE_Sfxr 1
#define CANTABO_FLAT_AVAILABLE_Speech 1
#define CANTABO_FLAT_AVAILABLE_TedSid 1
#define CANTABO_FLAT_AVAILABLE_Vic 1
#define CANTABO_FLAT_AVAILABLE_Vizsn 1
#define CANTABO_FLAT_AVAILABLE_Wav 1
#define CANTABO_FLAT_AVAILABLE_WaveShaperFilter 1
#define CANTABO_FLAT_AVAILABLE_WavStream 1
