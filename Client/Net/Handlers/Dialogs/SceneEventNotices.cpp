/*
 * Converts a received 139/39 notice into the bounded record of the scene-event task and passes it
 * on at once.
 */
#include "Client/Net/Handlers/Dialogs/SceneEventNotices.h"

#include "Client/SceneEvents/SceneEventTask.h"

#include <algorithm>
#include <cstring>

void ToSceneEventNotice(const S_NTF_139_39& notice, S_SCENE_EVENT_NOTICE& out)
{
    // The reset has to come first: the memcpy below writes no terminator, and values beyond the
    // received count are not written either.
    out = S_SCENE_EVENT_NOTICE();
    out.nActorId = static_cast<uint32_t>(notice.value1);
    out.nSecondId = static_cast<uint32_t>(notice.value2);
    // The decoded text is terminated within its field; the copy keeps at most the task's field.
    const size_t length = std::min(strnlen(notice.text.text, sizeof notice.text.text), sizeof out.szText - 1);
    std::memcpy(out.szText, notice.text.text, length);
    out.nKind = notice.value3;
    // A negative count becomes 0 and one above the array's size is cut to it, so 9 received values
    // fill only the seven places.
    const int count = std::min<int>(std::max<int>(notice.values.count, 0), static_cast<int>(std::size(out.anValues)));
    for (int i = 0; i < count; ++i)
        out.anValues[i] = static_cast<uint32_t>(notice.values.values[i]);
}

void PlaySceneEventNotice(const S_NTF_139_39& notice)
{
    S_SCENE_EVENT_NOTICE event;
    ToSceneEventNotice(notice, event);
    g_SceneEventTask.OnSceneEvent(event);
}
