// Prints the phonemes the letter-to-sound rules give for each line of standard input, one line out
// per line in: the text, a tab, its phonemes. Built and run by tools/speech/say.sh speech_phonemes.
#include "cantabo_speech_rules.h"

#include <cstdio>
#include <cstring>

int main()
{
	char line[4096];
	while (fgets(line, sizeof line, stdin))
	{
		line[strcspn(line, "\r\n")] = 0;
		Cantabo::GrowableByteArray phonemes;
		Cantabo::textToPhonemes(line, phonemes);
		printf("%s\t%.*s\n", line, phonemes.mUsed, (const char *)phonemes.mData);
	}
	return 0;
}
