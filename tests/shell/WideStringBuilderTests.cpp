#include "shell/WideStringBuilder.h"

#include <gtest/gtest.h>

#include <new>

using namespace shell;

TEST(WideStringBuilder, TerminatorsAreKeptOnlyWhenAsked)
{
    TWideStringBuilder joined;
    joined.Append(u"ab");
    joined.Append(u"cd");
    EXPECT_EQ(joined.Text(), u"abcd");
    EXPECT_EQ(joined.Buffer()[4], u'\0');

    TWideStringBuilder separated;
    separated.SetIncludeTerminators(true);
    separated.AppendList({"ab", "c"});
    EXPECT_EQ(separated.Length(), 6u);
    EXPECT_EQ(separated.Text(), QStringView(u"ab\0c\0\0", 6));
    EXPECT_EQ(separated.Buffer()[6], u'\0');
}

// The buffer grows by whole steps while the text and its terminator would
// reach its end, and keeps what was written before.
TEST(WideStringBuilder, GrowsInStepsAndKeepsContent)
{
    TWideStringBuilder b;
    b.SetIncludeTerminators(true);
    EXPECT_EQ(b.Buffer(), nullptr);
    b.Append(u"first");
    EXPECT_EQ(b.AllocatedBytes(), TWideStringBuilder::GrowthStep);

    // Fill to exactly one character short of the boundary rule: used bytes
    // 2 * length + 2 must stay below the allocation.
    const qsizetype room = qsizetype(TWideStringBuilder::GrowthStep / 2 - b.Length() - 2);
    b.Append(QString(room, u'x'));
    EXPECT_EQ(b.AllocatedBytes(), TWideStringBuilder::GrowthStep);
    b.Append(u"y");  // needs the next step
    EXPECT_EQ(b.AllocatedBytes(), 2 * TWideStringBuilder::GrowthStep);

    // A text larger than several steps grows in one call.
    b.Append(QString(qsizetype(TWideStringBuilder::GrowthStep * 2), u'z'));
    EXPECT_EQ(b.AllocatedBytes(), 6 * TWideStringBuilder::GrowthStep);
    EXPECT_EQ(b.Text().left(6), QStringView(u"first\0", 6));
    EXPECT_EQ(b.Text().at(6 + room + 1), u'y');
    EXPECT_EQ(b.Buffer()[b.Length()], u'\0');
}
