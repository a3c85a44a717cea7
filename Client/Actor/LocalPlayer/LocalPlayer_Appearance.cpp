// CLocalPlayer: the own appearance override that the server sends with notice 129/76.
#include "Client/Actor/ActorClasses.h"

#include "Client/Net/Messages/Category129.h"
#include "Client/Net/Messages/Category2.h"

#include <algorithm>
#include <iterator>

// The mask bits are handled independently: 0x1 carries the looks, 0x4 the name, 0x8 the detail
// byte. Without bit 0x1 the override is switched off, so a mask of 0x4 sets the name and also ends
// the override.
void CLocalPlayer::SetAppearanceOverride(const S_NTF_129_76& record)
{
    if (record.mask & 0x1u) {
        // The notice's appearance groups have the layout of a detail reply's forms 1, 2 and 4;
        // form 3 carries one byte more and the eight equipment ids of the plain form.
        S_RES_2_75 form;
        ConstructRecord(form);
        form.lookValue1 = record.value1;
        form.lookValue2 = record.value2;
        form.lookValue3 = record.value3;
        form.appearanceKind = record.kind;
        // Only the form named by the kind is filled; the other forms keep what ConstructRecord
        // gave them.
        switch (record.kind) {
        case 1:
            form.form1A = record.lookA;
            form.form1B = record.lookBytes[0];
            form.form1C = record.lookC;
            form.form1D = record.lookD;
            break;
        case 2:
            form.form2A = record.lookA;
            std::copy_n(record.lookBytes, std::size(form.form2Bytes), form.form2Bytes);
            form.form2Equip1 = record.lookC;
            form.form2Equip2 = record.lookD;
            break;
        case 3: std::copy_n(record.lookBytes, std::size(form.form3Bytes), form.form3Bytes); break;
        case 4:
            form.form4A = record.lookA;
            form.form4B = record.lookBytes[0];
            form.form4C = record.lookC;
            form.form4D = record.lookD;
            break;
        default: break;
        }
        ApplyAppearance(form, false, m_Override);
        // The equipment ids of kind 3 have no place in the form, so they go straight into
        // m_Override, after ApplyAppearance has worked on it. The count is held to 0..8, and the
        // cast through uint16_t stops sign extension: -1 becomes 65535.
        if (record.kind == 3) {
            const int32_t n = std::max(0, std::min(record.lookArray.count, 8));
            for (int32_t i = n - 1; i >= 0; --i)
                m_Override.aEquipment[i].nItemId = static_cast<uint32_t>(static_cast<uint16_t>(record.lookArray.values[i]));
        }
        // Switched on last, once the override holds the complete look.
        SetAppearanceOverride(1);
    } else {
        SetAppearanceOverride(0);
    }
    if (record.mask & 0x4u)
        m_Name.SetFromParts(record.nameFirst.text, record.nameFirst.length, record.nameSecond.text,
                            record.nameSecond.length);
    if (record.mask & 0x8u) {
        m_nDetailByte = record.value8;
        m_nChanged = 1;
    }
}
