// Interleaved decoder frames spread over channel-after-channel storage: the same samples as a plain
// frame-by-frame copy for every channel layout, for counts around the vector groups, and with fewer
// channels kept than the file has.
#include "cantabo_frame_decoder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Cantabo;

TEST(Deinterleave, EveryLayoutAndCountGivesThePlainCopy)
{
	constexpr size_t STRIDE = 80;
	for (unsigned int fileChannels : {1u, 2u, 3u, 6u, 8u})
		for (unsigned int channels = 1; channels <= fileChannels + 1; channels++)
			for (unsigned int frames : {0u, 1u, 7u, 15u, 16u, 17u, 33u, 64u})
			{
				std::vector<float> in((size_t)frames * fileChannels);
				for (size_t i = 0; i < in.size(); i++)
					in[i] = (float)i + 0.5f;
				std::vector<float> out(STRIDE * 9, -1.0f);
				deinterleaveFrames(in.data(), fileChannels, frames, out.data(), STRIDE, channels);
				unsigned int kept = channels < fileChannels ? channels : fileChannels;
				for (unsigned int k = 0; k < 9; k++)
					for (size_t j = 0; j < STRIDE; j++)
					{
						float expected = k < kept && j < frames ? in[j * fileChannels + k] : -1.0f;
						ASSERT_EQ(out[k * STRIDE + j], expected)
							<< fileChannels << " file channels, " << channels << " kept, " << frames << " frames, channel "
							<< k << " frame " << j;
					}
			}
}
