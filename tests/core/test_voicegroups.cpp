// Voice groups: handles, membership, trimming of ended voices, growth and the group limit.
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Cantabo;
using CantaboTest::TestSource;

namespace
{
// The engine is declared before the source, so destruction in reverse order removes the source
// while the engine it played on still exists.
class VoiceGroupsTest : public ::testing::Test
{
protected:
	::Cantabo::Cantabo engine;
	TestSource tone{[](unsigned long long, unsigned int) { return 0.5f; }};

	void SetUp() override { CantaboTest::initOffline(engine); }

	// The member words of a group, up to its terminating 0, and its capacity.
	std::vector<handle> members(handle aGroup)
	{
		// The words are copied while the mutex is held, so callers compare a snapshot and keep no
		// pointer into the group's storage. The null test makes a handle without a member array
		// read as an empty list.
		std::vector<handle> list;
		engine.lockAudioMutex_internal();
		const unsigned int *words = engine.groupMembers_internal(aGroup);
		for (; words && *words; ++words)
			list.push_back(*words);
		engine.unlockAudioMutex_internal();
		return list;
	}
	// The low 12 bits of a group handle index the table, so 0xFFFFF001 reads entry 1, and word 0
	// of that entry is the capacity. The index is not checked here, so pass only handles of
	// existing groups.
	unsigned int capacity(handle aGroup) { return CANTABO_LOCKED(engine, engine.mGroups[aGroup & 0xFFF][0]); }
};
} // namespace

TEST_F(VoiceGroupsTest, GroupHandlesAreNumberedFromTheGroupMark)
{
	const handle first = engine.createVoiceGroup();
	const handle second = engine.createVoiceGroup();
	EXPECT_EQ(first, 0xFFFFF000u);
	EXPECT_EQ(second, 0xFFFFF001u);
	EXPECT_EQ(CANTABO_LOCKED(engine, engine.mGroupCount), 8u);
	EXPECT_EQ(capacity(first), 16u);
	EXPECT_TRUE(members(first).empty());

	// Entry 0 is freed while entry 1 stays in use, so getting the same handle back shows that the
	// search starts at the lowest free entry instead of appending.
	EXPECT_EQ(engine.destroyVoiceGroup(first), NO_ERROR);
	EXPECT_FALSE(engine.isVoiceGroup(first));
	EXPECT_EQ(engine.createVoiceGroup(), first) << "the first free entry is used again";

	struct Case
	{
		handle h;
		bool isGroup;
	};
	// The table has 8 entries at this point, so 0xFFFFF002 fails because its entry is free and
	// 0xFFFFF008 because index 8 lies outside the table. 0xFFFFE000 lacks one of the bits that
	// mark a group.
	const Case cases[] = {{first, true},
	                      {second, true},
	                      {0xFFFFF002, false} /* free entry */,
	                      {0xFFFFF000 + 8, false} /* beyond the table */,
	                      {0xFFFFFFFF, false},
	                      {0, false},
	                      {1, false},
	                      {0xFFFFE000, false} /* not all group bits */};
	for (const Case &c : cases)
	{
		EXPECT_EQ(engine.isVoiceGroup(c.h), c.isGroup) << std::hex << c.h;
		EXPECT_FALSE(engine.isValidVoiceHandle(c.h)) << "a group handle is never a valid voice";
		// Operations on something that is not a group report INVALID_PARAMETER, yet the emptiness
		// query answers true, so callers can ask it about any handle.
		if (!c.isGroup)
		{
			EXPECT_EQ(engine.destroyVoiceGroup(c.h), INVALID_PARAMETER) << std::hex << c.h;
			EXPECT_EQ(engine.addVoiceToGroup(c.h, 1), INVALID_PARAMETER) << std::hex << c.h;
			EXPECT_TRUE(engine.isVoiceGroupEmpty(c.h));
		}
	}
	EXPECT_EQ(engine.destroyVoiceGroup(second), NO_ERROR);
	EXPECT_EQ(engine.destroyVoiceGroup(second), INVALID_PARAMETER) << "destroyed twice";
}

TEST_F(VoiceGroupsTest, TableGrowsByDoublingUpToTheLimit)
{
	std::vector<handle> groups;
	for (unsigned int i = 0; i < MAX_VOICE_GROUPS; i++)
	{
		const handle g = engine.createVoiceGroup();
		ASSERT_EQ(g, VOICE_GROUP_MASK + i);
		groups.push_back(g);
		// Index 8 is the ninth group, the first that does not fit into the initial 8 entries, so
		// the table must have doubled to 16 by now.
		if (i == 8)
		{
			EXPECT_EQ(CANTABO_LOCKED(engine, engine.mGroupCount), 16u);
		}
	}
	EXPECT_EQ(CANTABO_LOCKED(engine, engine.mGroupCount), MAX_VOICE_GROUPS);
	EXPECT_EQ(engine.createVoiceGroup(), 0u) << "no group beyond the limit";
	EXPECT_TRUE(engine.isVoiceGroup(groups.back()));
	// With the table full, freeing entry 100 leaves exactly one free place, so the next group must
	// get that same handle.
	engine.destroyVoiceGroup(groups[100]);
	EXPECT_EQ(engine.createVoiceGroup(), groups[100]);
}

TEST_F(VoiceGroupsTest, MembersKeepOrderSkipDuplicatesAndInvalidHandles)
{
	const handle group = engine.createVoiceGroup();
	const handle a = engine.play(tone);
	const handle b = engine.play(tone);
	const handle stale = engine.play(tone);
	engine.stop(stale);
	const handle other = engine.createVoiceGroup();
	struct Step
	{
		handle voice;
		std::vector<handle> after;
	};
	// The steps build on each other: each one adds to the list the previous one left. Order is
	// that of adding, not of playing, which is why b stands before a.
	const Step steps[] = {
	    {b, {b}},        {a, {b, a}},     {b, {b, a}}, // already there
	    {stale, {b, a}},                               // ended: accepted without change
	    {0, {b, a}},     {other, {b, a}},              // a group is not a voice
	};
	for (const Step &s : steps)
	{
		EXPECT_EQ(engine.addVoiceToGroup(group, s.voice), NO_ERROR) << std::hex << s.voice;
		EXPECT_EQ(members(group), s.after) << std::hex << s.voice;
	}
	EXPECT_FALSE(engine.isVoiceGroupEmpty(group));
	EXPECT_TRUE(engine.isVoiceGroupEmpty(other));

	// A group handle addresses its first member where one voice is read.
	engine.lockAudioMutex_internal();
	// b was added first and lives in slot 1 (handle 0x1002: 2 - 1 = 1), so the group resolves to
	// slot 1 although a has the lower slot.
	EXPECT_EQ(engine.slotOfHandle_internal(group), (int)(b & 0xFFF) - 1);
	EXPECT_EQ(engine.slotOfHandle_internal(other), -1) << "an empty group names no voice";
	engine.unlockAudioMutex_internal();
}

TEST_F(VoiceGroupsTest, SixteenthMemberGrowsTheGroupToThirtyTwo)
{
	const handle group = engine.createVoiceGroup();
	std::vector<handle> voices;
	for (int i = 0; i < 40; i++)
	{
		voices.push_back(engine.play(tone));
		ASSERT_EQ(engine.addVoiceToGroup(group, voices.back()), NO_ERROR);
		// The terminating 0 needs a word too. 15 members still fit a capacity of 16, the 16th
		// doubles it to 32 and the 32nd to 64, where it stays up to the 40 voices played here.
		const unsigned int expected = voices.size() < 16 ? 16u : (voices.size() < 32 ? 32u : 64u);
		ASSERT_EQ(capacity(group), expected) << voices.size() << " members";
		ASSERT_EQ(members(group), voices);
	}
	// Every member is reached by an operation on the group.
	engine.stop(group);
	for (handle v : voices)
		EXPECT_FALSE(engine.isValidVoiceHandle(v));
	EXPECT_TRUE(engine.isVoiceGroupEmpty(group));
	EXPECT_TRUE(engine.isVoiceGroup(group)) << "stopping the members leaves the group";
}

TEST_F(VoiceGroupsTest, EndedMembersAreTrimmedInPlace)
{
	const handle group = engine.createVoiceGroup();
	std::vector<handle> voices;
	for (int i = 0; i < 15; i++) // a full group: the terminating 0 sits in the spare word
	{
		voices.push_back(engine.play(tone));
		engine.addVoiceToGroup(group, voices.back());
	}
	ASSERT_EQ(capacity(group), 16u);
	struct Case
	{
		std::vector<int> stop; // indexes into voices
	};
	// First, last, two adjacent and three scattered members are removed in turn. The rounds
	// accumulate, so 8 of the 15 members are left after the last one.
	const Case cases[] = {{{0}}, {{14}}, {{3, 4}}, {{1, 7, 13}}};
	std::vector<handle> expected = voices;
	for (const Case &c : cases)
	{
		for (int i : c.stop)
		{
			engine.stop(voices[i]);
			// The stop indexes refer to the untouched voices list, so the entry is looked up by
			// handle in the shrinking expected list, where positions have already moved.
			expected.erase(std::find(expected.begin(), expected.end(), voices[i]));
		}
		engine.pruneVoiceGroup_internal(group);
		EXPECT_EQ(members(group), expected);
		EXPECT_EQ(capacity(group), 16u);
	}
	// A trimmed group has room again without growing.
	const handle late = engine.play(tone);
	// This is the ninth member. Had the ended voices still taken up words, it would have been the
	// sixteenth and the capacity would have doubled.
	engine.addVoiceToGroup(group, late);
	expected.push_back(late);
	EXPECT_EQ(members(group), expected);
	EXPECT_EQ(capacity(group), 16u);
}

TEST_F(VoiceGroupsTest, DestroyingAGroupLeavesItsVoices)
{
	const handle group = engine.createVoiceGroup();
	const handle a = engine.play(tone);
	engine.addVoiceToGroup(group, a);
	EXPECT_EQ(engine.destroyVoiceGroup(group), NO_ERROR);
	EXPECT_TRUE(engine.isValidVoiceHandle(a));
	// The voice was a member until the group was destroyed, so it would end here if the old handle
	// still led to the old member list.
	engine.stop(group); // a destroyed group names nothing
	EXPECT_TRUE(engine.isValidVoiceHandle(a));
}
