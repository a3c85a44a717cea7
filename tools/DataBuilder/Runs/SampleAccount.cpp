/*
 * Builds the agreement as UTF-16 text with CRLF line breaks, an empty line between paragraphs and
 * none after the last, and stores it together with the account text as one resource file.
 */
#include "tools/DataBuilder/Runs/SampleAccount.h"

#include "tools/DataWriters/AccountResourceWriter.h"
#include "tools/DataWriters/DataFolderWriter.h"

namespace tools {

void AddSampleAccount(CDataFolderWriter& writer)
{
    const std::u16string agreement =
        u"Sample service agreement.\r\n\r\n"
        u"These sample servers exist only for tests and the benchmark. Nothing you do here is kept.\r\n\r\n"
        u"Keep your account and password to yourself; nobody from the service will ask for them.\r\n\r\n"
        u"By going on you accept these terms.";
    writer.AddFile(0x0403000A, WriteAccountResource("SAMPLE", agreement), true);
}

} // namespace tools
