/*
 * Fake readers and writers take the place of concrete ones to pin down what the shared base
 * classes do: which pointers they merely pass on and which object they own. Load hands the
 * constructor's holder and library to the virtual Read, which the fake records. A counter raised
 * in the visitor's destructor shows the moments at which a base class deletes a visitor.
 */
#include "rebar/factory/VKF_Library.h"
#include "rebar/vkf/ARZReader.h"
#include "rebar/vkf/ARZWriter.h"
#include "rebar/vkf/IReadingCancelProtocol.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/VKF_Visitor.h"

#include <gtest/gtest.h>

namespace {

// Counts its own deletions, to show who owns the visitor.
class CountedVisitor : public VKF::VKF_Visitor {
public:
    // The counter is held by reference, so it must outlive the visitor; the tests declare it
    // before the scope that holds the reader or writer.
    explicit CountedVisitor(int& deleted) : deleted_(deleted) {}
    ~CountedVisitor() override { ++deleted_; }

private:
    int& deleted_;
};

class FakeReader : public MIREL::ARZReader {
public:
    using ARZReader::ARZReader;
    const char* GetName() const override { return "Reader.Fake"; }
    bool Read(const std::string& path, MIREL::RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library,
              bool infoOnly) override {
        lastPath = path;
        lastHolder = dataHolder;
        lastLibrary = library;
        lastInfoOnly = infoOnly;
        return true;
    }
    std::string lastPath;
    MIREL::RZVKFDataHolder* lastHolder = nullptr;
    VKF::AVKF_Library* lastLibrary = nullptr;
    bool lastInfoOnly = false;
};

class FakeWriter : public MIREL::ARZWriter {
public:
    using ARZWriter::ARZWriter;
    const char* GetName() const override { return "Writer.Fake"; }
    bool Write(const std::string&, MIREL::RZVKFDataHolder*) override { return true; }
    bool Write(const std::string& path) override { return Write(path, GetDataHolder()); }
    void CreateVisitor(std::FILE*) override {}
    void DeleteVisitor() override { SetVisitor(nullptr); }
};

struct NoCancel : VKF::IReadingCancelProtocol {
    bool IsCancelled() override { return answer; }
    bool answer = false;
};

TEST(ARZReader, LoadReadsWithTheReadersOwnHolderAndLibrary) {
    MIREL::RZVKFDataHolder holder;
    VKF::VKF_Library library;
    NoCancel cancel;
    FakeReader reader(&holder, &cancel, &library);
    EXPECT_TRUE(reader.Load("scan.vkf", true));
    EXPECT_EQ(reader.lastPath, "scan.vkf");
    EXPECT_EQ(reader.lastHolder, &holder);
    EXPECT_EQ(reader.lastLibrary, &library);
    EXPECT_TRUE(reader.lastInfoOnly);
    EXPECT_FALSE(reader.IsReadingCancelled());
    // Flipping the answer between two calls shows that the reader asks the protocol again instead
    // of remembering the first result.
    cancel.answer = true;
    EXPECT_TRUE(reader.IsReadingCancelled());
    // Built with no cancel protocol, for which the answer is "not cancelled".
    FakeReader unprotected;
    EXPECT_FALSE(unprotected.IsReadingCancelled());
}

TEST(ARZReader, TheReaderOwnsItsVisitor) {
    int deleted = 0;
    {
        FakeReader reader;
        reader.SetVisitor(std::make_unique<CountedVisitor>(deleted));
        reader.SetVisitor(std::make_unique<CountedVisitor>(deleted));
        EXPECT_EQ(deleted, 1) << "replacing deletes the previous visitor";
        // Setup takes over a visitor as well, so the second one goes here; three are made and each
        // is deleted exactly once.
        reader.Setup(nullptr, nullptr, std::make_unique<CountedVisitor>(deleted));
        EXPECT_EQ(deleted, 2);
    }
    EXPECT_EQ(deleted, 3) << "the destructor deletes the last one";
}

TEST(ARZWriter, TheWriterOwnsItsVisitorAndKeepsTheHolder) {
    int deleted = 0;
    MIREL::RZVKFDataHolder holder;
    {
        FakeWriter writer(&holder, std::make_unique<CountedVisitor>(deleted));
        EXPECT_EQ(writer.GetDataHolder(), &holder);
        // Setup swaps both parts at once: the null replaces the holder and the first visitor is
        // deleted.
        writer.Setup(nullptr, std::make_unique<CountedVisitor>(deleted));
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(writer.GetDataHolder(), nullptr);
        writer.DeleteVisitor();
        EXPECT_EQ(deleted, 2);
        EXPECT_EQ(writer.GetVisitor(), nullptr);
        // DeleteVisitor has left nothing to free, so a third visitor is needed for the destructor
        // to bring the count to 3.
        writer.SetVisitor(std::make_unique<CountedVisitor>(deleted));
    }
    EXPECT_EQ(deleted, 3);
}

} // namespace
