#pragma once
// The account resource (0x0403000A): account text "SAMPLE", so the secure steps of the login run,
// and the agreement window's display text.
namespace tools {

class CDataFolderWriter;

void AddSampleAccount(CDataFolderWriter& writer);

} // namespace tools
