/*
 * Checks the list model that hands decoder message lines to Qt views: its rows, the roles it
 * answers, the indexes it refuses, and the resets that tell views to reload. Each test builds its
 * own model, and those that need content load the same three lines.
 */
#include "DolbyMessageDataModel.h"

#include "style/SystemColor.h"

#include <QBrush>
#include <QSignalSpy>
#include <QStringListModel>

#include <gtest/gtest.h>

namespace {

const QList<QString> kLines = {"Stream Type \nDolby E", "Frame rate \n25 fps",
                               "<b>Room</b> \nSmall"};

TEST(DolbyMessageDataModel, RowsAreTheLines)
{
    cDolbyMessageDataModel model;
    EXPECT_EQ(model.rowCount(), 0);
    model.setData(kLines);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.DataAt(1), "Frame rate \n25 fps");
    // With three rows, 3 is the first row past the end; it and -1 give an empty string.
    EXPECT_EQ(model.DataAt(3), "");
    EXPECT_EQ(model.DataAt(-1), "");
    // Text from outside is handed on as it is: views show it as plain text.
    EXPECT_EQ(model.data(model.index(2), Qt::DisplayRole).toString(), "<b>Room</b> \nSmall");
}

TEST(DolbyMessageDataModel, RolesByNumber)
{
    cDolbyMessageDataModel model;
    model.setData(kLines);
    // Role 7 is Qt::TextAlignmentRole and 4 is Qt::AlignHCenter; role 8 below is
    // Qt::BackgroundRole.
    EXPECT_EQ(model.data(model.index(0), 7).toInt(), 4); // centred horizontally
    const QColor even = model.data(model.index(0), 8).value<QBrush>().color();
    const QColor odd = model.data(model.index(1), 8).value<QBrush>().color();
    EXPECT_EQ(even, QColor(85, 107, 63)); // "DarkOliveGreen"
    EXPECT_EQ(odd, QColor(0, 102, 0));    // "GreenDark"
    EXPECT_EQ(even, cSysColor::GetColor("DarkOliveGreen"));
    // Row 2 has the colour of row 0, so the colours alternate by row parity.
    EXPECT_EQ(model.data(model.index(2), 8).value<QBrush>().color(), even);
    EXPECT_FALSE(model.data(model.index(0), Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.data(model.index(0), Qt::FontRole).isValid());
}

TEST(DolbyMessageDataModel, InvalidIndexesGiveNothing)
{
    cDolbyMessageDataModel model;
    model.setData(kLines);
    QStringListModel other(QStringList{"a", "b", "c"});
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.index(3), Qt::DisplayRole).isValid());
    // Row 1 exists in both models, so this index is refused for belonging to the other one, not
    // for its range.
    EXPECT_FALSE(model.data(other.index(1), Qt::DisplayRole).isValid());
}

TEST(DolbyMessageDataModel, ReplacingAndClearingResetTheViews)
{
    cDolbyMessageDataModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setData(kLines);
    model.setData({"PCM"});
    EXPECT_EQ(model.rowCount(), 1);
    model.clearAll();
    EXPECT_EQ(model.rowCount(), 0);
    // Two setData calls and one clearAll make three resets, so clearing notifies the views too.
    EXPECT_EQ(resets.count(), 3);
}

} // namespace
