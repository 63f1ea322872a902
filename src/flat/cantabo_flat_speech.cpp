// Flat functions of Speech: the short setParams restores the default voice with a sawtooth source.
#include "cantabo_flat.h"
#include "cantabo_flat_family.h"
#include "cantabo_speech.h"

namespace Cantabo
{
CANTABO_FLAT_DEFINE_SOURCE(Speech)

int Speech_setText(Speech *aSpeech, const char *aText) { return (int)aSpeech->setText(aText); }

int Speech_setParams(Speech *aSpeech)
{
	return (int)aSpeech->setParams(KLATT_DEFAULT_FREQUENCY, KLATT_DEFAULT_SPEED, KLATT_DEFAULT_DECLINATION,
		SPEECH_FLAT_WAVEFORM);
}

int Speech_setParamsEx(Speech *aSpeech, unsigned int aBaseFrequency, float aBaseSpeed, float aBaseDeclination,
	int aBaseWaveform)
{
	return (int)aSpeech->setParams(aBaseFrequency, aBaseSpeed, aBaseDeclination, aBaseWaveform);
}
} // namespace Cantabo
