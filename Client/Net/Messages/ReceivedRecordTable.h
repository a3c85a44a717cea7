#pragma once
// The one table of the records the client receives from the game server: (category, id) -> record
// type, one row per type (the category and id are the type's own). A row says how its record
// arrives (on its own, as a packed-run item under an item code, or both) and whether its
// category's handler takes it. The socket's category parsers and packed-run items and the
// application's category handler table all take their records from this table at compile time,
// so a received record is added with one row here and one Handle overload in its category's
// handler.
#include <type_traits>

#include "Client/Net/Messages/Category1.h"
#include "Client/Net/Messages/Category11.h"
#include "Client/Net/Messages/Category12.h"
#include "Client/Net/Messages/Category13.h"
#include "Client/Net/Messages/Category14.h"
#include "Client/Net/Messages/Category129.h"
#include "Client/Net/Messages/Category130.h"
#include "Client/Net/Messages/Category131.h"
#include "Client/Net/Messages/Category132.h"
#include "Client/Net/Messages/Category133.h"
#include "Client/Net/Messages/Category138.h"
#include "Client/Net/Messages/Category136.h"
#include "Client/Net/Messages/Category139.h"
#include "Client/Net/Messages/Category140.h"
#include "Client/Net/Messages/Category142.h"
#include "Client/Net/Messages/Category143.h"
#include "Client/Net/Messages/Category143Items.h"
#include "Client/Net/Messages/Category143Offer.h"
#include "Client/Net/Messages/Category146.h"
#include "Client/Net/Messages/Category149.h"
#include "Client/Net/Messages/Category150.h"
#include "Client/Net/Messages/Category152.h"
#include "Client/Net/Messages/Category153.h"
#include "Client/Net/Messages/Category155.h"
#include "Client/Net/Messages/Category16.h"
#include "Client/Net/Messages/Category17.h"
#include "Client/Net/Messages/Category2.h"
#include "Client/Net/Messages/Category20.h"
#include "Client/Net/Messages/Category24.h"
#include "Client/Net/Messages/Category28.h"
#include "Client/Net/Messages/Category29.h"
#include "Client/Net/Messages/Category30.h"
#include "Client/Net/Messages/Category31.h"
#include "Client/Net/Messages/Category33.h"
#include "Client/Net/Messages/Category3.h"
#include "Client/Net/Messages/Category34.h"
#include "Client/Net/Messages/Category36.h"
#include "Client/Net/Messages/Category37.h"
#include "Client/Net/Messages/Category38.h"
#include "Client/Net/Messages/Category4.h"
#include "Client/Net/Messages/Category5.h"
#include "Client/Net/Messages/Category6.h"
#include "Client/Net/Messages/Category9.h"

// How a record arrives. ARRIVES_ALONE may be combined with one of the two packed-run forms.
enum : uint8_t
{
    ARRIVES_ALONE = 1,     // as a record of its own: its category's parser builds it by the id byte
    ARRIVES_IN_RUN = 2,    // as a packed-run item: the item code, then the record's fields
    ARRIVES_COMPACT = 4,   // as a packed-run item: the code, the serial, then the reply's fields
    ARRIVES_UNREAD = 8,    // as a record of its own that is accepted, not read and not delivered
};

// One row: the record type, how it arrives, its packed-run item code (0 for none) and whether its
// category's handler takes it (a record delivered but not taken gives the handler table's 0).
template <class R, uint8_t Arrival = ARRIVES_ALONE, uint8_t ItemCode = 0, bool Handled = true>
struct ReceivedRecord
{
    using Record = R;
    static constexpr uint8_t kCategory = R::kCategory;
    static constexpr uint8_t kId = R::kId;
    static constexpr uint8_t kArrival = Arrival;
    static constexpr uint8_t kItemCode = ItemCode;
    static constexpr bool kHandled = Handled && (Arrival & ARRIVES_UNREAD) == 0;
    static constexpr bool kAlone = (Arrival & (ARRIVES_ALONE | ARRIVES_UNREAD)) != 0;
};

template <class... Rows>
struct ReceivedRecordRows
{
};

using ReceivedRecordTable = ReceivedRecordRows<
    // Category 1: the game-server login.
    ReceivedRecord<S_RES_1_1>,
    // Category 2: the account's characters, the own character's data and lists, the index table
    // and the actor details.
    ReceivedRecord<S_RES_2_2>, ReceivedRecord<S_RES_2_3>, ReceivedRecord<S_RES_2_4>, ReceivedRecord<S_RES_2_5>,
    ReceivedRecord<S_RES_2_6>, ReceivedRecord<S_RES_2_7>, ReceivedRecord<S_RES_2_27>, ReceivedRecord<S_RES_2_34>,
    ReceivedRecord<S_RES_2_37>, ReceivedRecord<S_RES_2_41>, ReceivedRecord<S_RES_2_42>, ReceivedRecord<S_RES_2_43>,
    ReceivedRecord<S_RES_2_44>, ReceivedRecord<S_RES_2_45>, ReceivedRecord<S_RES_2_46>, ReceivedRecord<S_RES_2_49>,
    ReceivedRecord<S_RES_2_52>, ReceivedRecord<S_RES_2_58>, ReceivedRecord<S_RES_2_61>, ReceivedRecord<S_RES_2_62>,
    ReceivedRecord<S_RES_2_63>, ReceivedRecord<S_RES_2_75>,
    // Category 3: the status replies to the chat lines the user sends.
    ReceivedRecord<S_RES_3_1>, ReceivedRecord<S_RES_3_2>, ReceivedRecord<S_RES_3_3>, ReceivedRecord<S_RES_3_4>,
    ReceivedRecord<S_RES_3_5>, ReceivedRecord<S_RES_3_6>, ReceivedRecord<S_RES_3_7>, ReceivedRecord<S_RES_3_8>,
    ReceivedRecord<S_RES_3_9>, ReceivedRecord<S_RES_3_10>, ReceivedRecord<S_RES_3_12>,
    // Category 4: the replies to the party requests of request group 5 (there is no reply 5).
    ReceivedRecord<S_RES_4_1>, ReceivedRecord<S_RES_4_2>, ReceivedRecord<S_RES_4_3>, ReceivedRecord<S_RES_4_4>,
    ReceivedRecord<S_RES_4_6>, ReceivedRecord<S_RES_4_7>, ReceivedRecord<S_RES_4_8>, ReceivedRecord<S_RES_4_9>,
    ReceivedRecord<S_RES_4_10>,
    // Category 5: the replies to the raid requests of request group 6 (there is no reply 14).
    ReceivedRecord<S_RES_5_STATUS<1>>, ReceivedRecord<S_RES_5_STATUS<2>>, ReceivedRecord<S_RES_5_3>,
    ReceivedRecord<S_RES_5_4>, ReceivedRecord<S_RES_5_STATUS<5>>, ReceivedRecord<S_RES_5_STATUS<6>>,
    ReceivedRecord<S_RES_5_7>, ReceivedRecord<S_RES_5_8>, ReceivedRecord<S_RES_5_STATUS<9>>,
    ReceivedRecord<S_RES_5_STATUS<10>>, ReceivedRecord<S_RES_5_STATUS<11>>, ReceivedRecord<S_RES_5_STATUS<12>>,
    ReceivedRecord<S_RES_5_STATUS<13>>, ReceivedRecord<S_RES_5_STATUS<15>>, ReceivedRecord<S_RES_5_STATUS<16>>,
    ReceivedRecord<S_RES_5_STATUS<17>>, ReceivedRecord<S_RES_5_STATUS<18>>, ReceivedRecord<S_RES_5_STATUS<19>>,
    ReceivedRecord<S_RES_5_STATUS<20>>, ReceivedRecord<S_RES_5_STATUS<21>>, ReceivedRecord<S_RES_5_STATUS<22>>,
    ReceivedRecord<S_RES_5_STATUS<23>>,
    // Category 6: the replies that carry only the header, the three with fields (two of them
    // also as compact packed-run items) and the three that are accepted unread.
    ReceivedRecord<S_RES_6_HEADER<1>>, ReceivedRecord<S_RES_6_HEADER<2>>, ReceivedRecord<S_RES_6_HEADER<3>>,
    ReceivedRecord<S_RES_6_HEADER<10>>, ReceivedRecord<S_RES_6_HEADER<12>>, ReceivedRecord<S_RES_6_HEADER<13>>,
    ReceivedRecord<S_RES_6_HEADER<14>>, ReceivedRecord<S_RES_6_HEADER<15>>, ReceivedRecord<S_RES_6_HEADER<16>>,
    ReceivedRecord<S_RES_6_HEADER<17>>, ReceivedRecord<S_RES_6_HEADER<18>>, ReceivedRecord<S_RES_6_HEADER<19>>,
    ReceivedRecord<S_RES_6_HEADER<20>>, ReceivedRecord<S_RES_6_HEADER<21>>, ReceivedRecord<S_RES_6_HEADER<22>>,
    ReceivedRecord<S_RES_6_HEADER<30>>, ReceivedRecord<S_RES_6_HEADER<36>>, ReceivedRecord<S_RES_6_HEADER<37>>,
    ReceivedRecord<S_RES_6_HEADER<38>>, ReceivedRecord<S_RES_6_HEADER<39>>, ReceivedRecord<S_RES_6_HEADER<40>>,
    ReceivedRecord<S_RES_6_HEADER<41>>, ReceivedRecord<S_RES_6_HEADER<42>>, ReceivedRecord<S_RES_6_HEADER<43>>,
    ReceivedRecord<S_RES_6_HEADER<44>>, ReceivedRecord<S_RES_6_HEADER<45>>, ReceivedRecord<S_RES_6_HEADER<46>>,
    ReceivedRecord<S_RES_6_HEADER<47>>,
    ReceivedRecord<S_RES_6_26, ARRIVES_ALONE | ARRIVES_COMPACT, 66>,
    ReceivedRecord<S_RES_6_48, ARRIVES_ALONE | ARRIVES_COMPACT, 70>,
    ReceivedRecord<S_RES_6_128>,
    ReceivedRecord<S_RES_6_UNREAD<28>, ARRIVES_UNREAD>, ReceivedRecord<S_RES_6_UNREAD<34>, ARRIVES_UNREAD>,
    ReceivedRecord<S_RES_6_UNREAD<49>, ARRIVES_UNREAD>,
    // Category 11: the storage replies (23 to 34).
    ReceivedRecord<S_RES_11_23>, ReceivedRecord<S_RES_11_24>, ReceivedRecord<S_RES_11_26>, ReceivedRecord<S_RES_11_27>,
    ReceivedRecord<S_RES_11_28>, ReceivedRecord<S_RES_11_29>, ReceivedRecord<S_RES_11_30>, ReceivedRecord<S_RES_11_31>,
    ReceivedRecord<S_RES_11_32>, ReceivedRecord<S_RES_11_33>, ReceivedRecord<S_RES_11_34>,
    // Category 11: the exchange, the offered and sale lists (1 to 21), the skill slots (40, 41) and
    // the trade grid (42 to 51).
    ReceivedRecord<S_RES_11_1>, ReceivedRecord<S_RES_11_2>, ReceivedRecord<S_RES_11_3>, ReceivedRecord<S_RES_11_4>,
    ReceivedRecord<S_RES_11_5>, ReceivedRecord<S_RES_11_6>, ReceivedRecord<S_RES_11_7>, ReceivedRecord<S_RES_11_8>,
    ReceivedRecord<S_RES_11_9>, ReceivedRecord<S_RES_11_10>, ReceivedRecord<S_RES_11_12>, ReceivedRecord<S_RES_11_14>,
    ReceivedRecord<S_RES_11_15>, ReceivedRecord<S_RES_11_16>, ReceivedRecord<S_RES_11_17>, ReceivedRecord<S_RES_11_18>,
    ReceivedRecord<S_RES_11_19>, ReceivedRecord<S_RES_11_20>, ReceivedRecord<S_RES_11_21>, ReceivedRecord<S_RES_11_40>,
    ReceivedRecord<S_RES_11_41>, ReceivedRecord<S_RES_11_42>, ReceivedRecord<S_RES_11_43>, ReceivedRecord<S_RES_11_44>,
    ReceivedRecord<S_RES_11_45>, ReceivedRecord<S_RES_11_46>, ReceivedRecord<S_RES_11_47>, ReceivedRecord<S_RES_11_48>,
    ReceivedRecord<S_RES_11_49>, ReceivedRecord<S_RES_11_51>,
    // Category 9: the replies to the clan requests of request group 10 (3 answers no request of
    // this client).
    ReceivedRecord<S_RES_9_1>, ReceivedRecord<S_RES_9_2>, ReceivedRecord<S_RES_9_3, ARRIVES_ALONE, 0, false>, ReceivedRecord<S_RES_9_4>,
    ReceivedRecord<S_RES_9_5>, ReceivedRecord<S_RES_9_6>, ReceivedRecord<S_RES_9_7>, ReceivedRecord<S_RES_9_8>,
    ReceivedRecord<S_RES_9_9>, ReceivedRecord<S_RES_9_10>, ReceivedRecord<S_RES_9_11>, ReceivedRecord<S_RES_9_14>,
    ReceivedRecord<S_RES_9_18>, ReceivedRecord<S_RES_9_19>, ReceivedRecord<S_RES_9_20>, ReceivedRecord<S_RES_9_21>,
    ReceivedRecord<S_RES_9_22>,
    // Category 12: the replies to the dialog answers and the marker board's requests; 6 answers
    // no request of the client.
    ReceivedRecord<S_RES_12_8>, ReceivedRecord<S_RES_12_48>,
    ReceivedRecord<S_RES_12_STATUS<3>>, ReceivedRecord<S_RES_12_STATUS<6>>, ReceivedRecord<S_RES_12_STATUS<9>>,
    ReceivedRecord<S_RES_12_STATUS<10>>, ReceivedRecord<S_RES_12_STATUS<11>>, ReceivedRecord<S_RES_12_STATUS<12>>,
    ReceivedRecord<S_RES_12_STATUS<15>>, ReceivedRecord<S_RES_12_STATUS<19>>, ReceivedRecord<S_RES_12_STATUS<20>>,
    ReceivedRecord<S_RES_12_STATUS<21>>, ReceivedRecord<S_RES_12_STATUS<22>>, ReceivedRecord<S_RES_12_STATUS<23>>,
    ReceivedRecord<S_RES_12_STATUS<24>>, ReceivedRecord<S_RES_12_STATUS<25>>, ReceivedRecord<S_RES_12_STATUS<26>>,
    ReceivedRecord<S_RES_12_STATUS<27>>, ReceivedRecord<S_RES_12_STATUS<28>>, ReceivedRecord<S_RES_12_STATUS<29>>,
    ReceivedRecord<S_RES_12_STATUS<30>>, ReceivedRecord<S_RES_12_STATUS<31>>, ReceivedRecord<S_RES_12_STATUS<32>>,
    ReceivedRecord<S_RES_12_STATUS<33>>, ReceivedRecord<S_RES_12_STATUS<34>>, ReceivedRecord<S_RES_12_STATUS<35>>,
    ReceivedRecord<S_RES_12_STATUS<36>>, ReceivedRecord<S_RES_12_STATUS<37>>, ReceivedRecord<S_RES_12_STATUS<38>>,
    ReceivedRecord<S_RES_12_STATUS<40>>, ReceivedRecord<S_RES_12_STATUS<41>>, ReceivedRecord<S_RES_12_STATUS<44>>,
    ReceivedRecord<S_RES_12_STATUS<47>>, ReceivedRecord<S_RES_12_STATUS<49>>, ReceivedRecord<S_RES_12_STATUS<50>>,
    ReceivedRecord<S_RES_12_STATUS<55>>,
    // Category 13: the friend-list replies (9 and 10 are not accepted).
    ReceivedRecord<S_RES_13_1>, ReceivedRecord<S_RES_13_2>, ReceivedRecord<S_RES_13_3>, ReceivedRecord<S_RES_13_4>,
    ReceivedRecord<S_RES_13_5>, ReceivedRecord<S_RES_13_6>, ReceivedRecord<S_RES_13_7>, ReceivedRecord<S_RES_13_8>,
    ReceivedRecord<S_RES_13_11>, ReceivedRecord<S_RES_13_12>, ReceivedRecord<S_RES_13_13>,
    ReceivedRecord<S_RES_13_14>,
    // Category 14: the ignore-list replies.
    ReceivedRecord<S_RES_14_1>, ReceivedRecord<S_RES_14_2>, ReceivedRecord<S_RES_14_3>, ReceivedRecord<S_RES_14_4>,
    ReceivedRecord<S_RES_14_5>,
    // Category 16: the replies to the five requests of request group 19.
    ReceivedRecord<S_RES_16_1>, ReceivedRecord<S_RES_16_2>, ReceivedRecord<S_RES_16_3>, ReceivedRecord<S_RES_16_4>,
    ReceivedRecord<S_RES_16_5>,
    // Category 17: the reply to the text of request group 20.
    ReceivedRecord<S_RES_17_1>,
    // Category 20: the replies to the target, fight and item offer requests; 15 is the server's
    // own choice of a target.
    ReceivedRecord<S_RES_20_1>, ReceivedRecord<S_RES_20_2>, ReceivedRecord<S_RES_20_4>, ReceivedRecord<S_RES_20_13>,
    ReceivedRecord<S_RES_20_14>, ReceivedRecord<S_RES_20_15>, ReceivedRecord<S_RES_20_16>,
    ReceivedRecord<S_RES_20_25>, ReceivedRecord<S_RES_20_26>, ReceivedRecord<S_RES_20_27>,
    ReceivedRecord<S_RES_20_28>, ReceivedRecord<S_RES_20_38>, ReceivedRecord<S_RES_20_39>,
    // Category 24: the world time.
    ReceivedRecord<S_RES_24_1>,
    // Category 28: the replies to the own player's item requests.
    ReceivedRecord<S_RES_28_1>, ReceivedRecord<S_RES_28_2>, ReceivedRecord<S_RES_28_3>, ReceivedRecord<S_RES_28_4>,
    ReceivedRecord<S_RES_28_5>, ReceivedRecord<S_RES_28_9>, ReceivedRecord<S_RES_28_10>, ReceivedRecord<S_RES_28_11>,
    ReceivedRecord<S_RES_28_12>, ReceivedRecord<S_RES_28_13>, ReceivedRecord<S_RES_28_16>,
    ReceivedRecord<S_RES_28_17>, ReceivedRecord<S_RES_28_18>, ReceivedRecord<S_RES_28_19>,
    // Category 29: the replies to the skill uses and the slot set edits; 19 and 29 answer no
    // request of the client.
    ReceivedRecord<S_RES_29_1>, ReceivedRecord<S_RES_29_2>, ReceivedRecord<S_RES_29_3>, ReceivedRecord<S_RES_29_4>,
    ReceivedRecord<S_RES_29_5>, ReceivedRecord<S_RES_29_6>, ReceivedRecord<S_RES_29_7>, ReceivedRecord<S_RES_29_10>,
    ReceivedRecord<S_RES_29_19>, ReceivedRecord<S_RES_29_24>, ReceivedRecord<S_RES_29_25>,
    ReceivedRecord<S_RES_29_26>, ReceivedRecord<S_RES_29_27>, ReceivedRecord<S_RES_29_28>,
    ReceivedRecord<S_RES_29_29>, ReceivedRecord<S_RES_29_30>, ReceivedRecord<S_RES_29_31>,
    ReceivedRecord<S_RES_29_35>,
    // Category 30: the match feature's replies.
    ReceivedRecord<S_RES_30_1>, ReceivedRecord<S_RES_30_2>, ReceivedRecord<S_RES_30_3>, ReceivedRecord<S_RES_30_5>,
    ReceivedRecord<S_RES_30_6>, ReceivedRecord<S_RES_30_7>, ReceivedRecord<S_RES_30_18>,
    ReceivedRecord<S_RES_30_22>, ReceivedRecord<S_RES_30_25>, ReceivedRecord<S_RES_30_26>,
    // Category 31: the location list's codes, fetch, records and detail texts.
    ReceivedRecord<S_RES_31_1>, ReceivedRecord<S_RES_31_2>, ReceivedRecord<S_RES_31_3>, ReceivedRecord<S_RES_31_4>,
    // Category 33: the seated objects' phases and seats, and the object details.
    ReceivedRecord<S_RES_33_7>, ReceivedRecord<S_RES_33_8>, ReceivedRecord<S_RES_33_11>, ReceivedRecord<S_RES_33_12>,
    ReceivedRecord<S_RES_33_17>, ReceivedRecord<S_RES_33_19>,
    // Category 37: the timer's start and stop.
    ReceivedRecord<S_RES_37_1>, ReceivedRecord<S_RES_37_3>,
    // Category 34: the weather.
    ReceivedRecord<S_RES_34_1>,
    // Category 36: the clan relation replies.
    ReceivedRecord<S_RES_36_1>, ReceivedRecord<S_RES_36_3>, ReceivedRecord<S_RES_36_4>, ReceivedRecord<S_RES_36_5>,
    ReceivedRecord<S_RES_36_7>, ReceivedRecord<S_RES_36_9>, ReceivedRecord<S_RES_36_10>, ReceivedRecord<S_RES_36_11>,
    ReceivedRecord<S_RES_36_12>, ReceivedRecord<S_RES_36_13>, ReceivedRecord<S_RES_36_18>, ReceivedRecord<S_RES_36_19>,
    // Category 38: the registration, its id list and member pages.
    ReceivedRecord<S_RES_38_1>, ReceivedRecord<S_RES_38_2>, ReceivedRecord<S_RES_38_3>, ReceivedRecord<S_RES_38_4>,
    ReceivedRecord<S_RES_38_5>, ReceivedRecord<S_RES_38_14>,
    // Category 129: the world session and the own character; 33 comes only in packed runs.
    ReceivedRecord<S_NTF_129_1>, ReceivedRecord<S_NTF_129_6>, ReceivedRecord<S_NTF_129_29>,
    ReceivedRecord<S_NTF_129_33, ARRIVES_IN_RUN, 69>,
    ReceivedRecord<S_NTF_129_35>, ReceivedRecord<S_NTF_129_37>, ReceivedRecord<S_NTF_129_47>,
    ReceivedRecord<S_NTF_129_48>, ReceivedRecord<S_NTF_129_50>, ReceivedRecord<S_NTF_129_51>,
    ReceivedRecord<S_NTF_129_54>, ReceivedRecord<S_NTF_129_57>, ReceivedRecord<S_NTF_129_58>,
    ReceivedRecord<S_NTF_129_59>, ReceivedRecord<S_NTF_129_60>, ReceivedRecord<S_NTF_129_61>,
    ReceivedRecord<S_NTF_129_64>, ReceivedRecord<S_NTF_129_65>, ReceivedRecord<S_NTF_129_66>,
    ReceivedRecord<S_NTF_129_67>, ReceivedRecord<S_NTF_129_70>, ReceivedRecord<S_NTF_129_71>,
    ReceivedRecord<S_NTF_129_74>, ReceivedRecord<S_NTF_129_76>,
    // Category 130: chat lines.
    ReceivedRecord<S_NTF_130_1>, ReceivedRecord<S_NTF_130_2>, ReceivedRecord<S_NTF_130_3>, ReceivedRecord<S_NTF_130_4>,
    ReceivedRecord<S_NTF_130_5>, ReceivedRecord<S_NTF_130_6>, ReceivedRecord<S_NTF_130_7>, ReceivedRecord<S_NTF_130_8>,
    ReceivedRecord<S_NTF_130_9>, ReceivedRecord<S_NTF_130_11>, ReceivedRecord<S_NTF_130_12>,
    ReceivedRecord<S_NTF_130_13>, ReceivedRecord<S_NTF_130_14>,
    // Category 131: the party notices.
    ReceivedRecord<S_NTF_131_1>, ReceivedRecord<S_NTF_131_2>, ReceivedRecord<S_NTF_131_3>, ReceivedRecord<S_NTF_131_4>,
    ReceivedRecord<S_NTF_131_5>, ReceivedRecord<S_NTF_131_6>, ReceivedRecord<S_NTF_131_7>, ReceivedRecord<S_NTF_131_8>,
    ReceivedRecord<S_NTF_131_9>, ReceivedRecord<S_NTF_131_10>, ReceivedRecord<S_NTF_131_11>,
    ReceivedRecord<S_NTF_131_12>,
    // Category 132: the raid notices.
    ReceivedRecord<S_NTF_132_1>, ReceivedRecord<S_NTF_132_2>, ReceivedRecord<S_NTF_132_3>, ReceivedRecord<S_NTF_132_4>,
    ReceivedRecord<S_NTF_132_5>, ReceivedRecord<S_NTF_132_6>, ReceivedRecord<S_NTF_132_7>, ReceivedRecord<S_NTF_132_9>,
    ReceivedRecord<S_NTF_132_10>, ReceivedRecord<S_NTF_132_12>, ReceivedRecord<S_NTF_132_14>,
    ReceivedRecord<S_NTF_132_15>, ReceivedRecord<S_NTF_132_16>, ReceivedRecord<S_NTF_132_17>,
    ReceivedRecord<S_NTF_132_18>, ReceivedRecord<S_NTF_132_19>, ReceivedRecord<S_NTF_132_20>,
    ReceivedRecord<S_NTF_132_21>, ReceivedRecord<S_NTF_132_22>, ReceivedRecord<S_NTF_132_23>,
    ReceivedRecord<S_NTF_132_24>, ReceivedRecord<S_NTF_132_25>, ReceivedRecord<S_NTF_132_26>,
    ReceivedRecord<S_NTF_132_29>, ReceivedRecord<S_NTF_132_41>, ReceivedRecord<S_NTF_132_42>,
    ReceivedRecord<S_NTF_132_43>, ReceivedRecord<S_NTF_132_44>,
    // Category 136: the clan notices.
    ReceivedRecord<S_NTF_136_2>, ReceivedRecord<S_NTF_136_3>, ReceivedRecord<S_NTF_136_4>, ReceivedRecord<S_NTF_136_5>,
    ReceivedRecord<S_NTF_136_6>, ReceivedRecord<S_NTF_136_8>, ReceivedRecord<S_NTF_136_9>,
    ReceivedRecord<S_NTF_136_10>, ReceivedRecord<S_NTF_136_11>, ReceivedRecord<S_NTF_136_12>,
    ReceivedRecord<S_NTF_136_13>, ReceivedRecord<S_NTF_136_36>,
    // Category 133: movement; 1 to 32 only in packed runs (item code = id), 128 to 130 on their own.
    ReceivedRecord<S_NTF_133_1, ARRIVES_IN_RUN, 1>, ReceivedRecord<S_NTF_133_2, ARRIVES_IN_RUN, 2>,
    ReceivedRecord<S_NTF_133_3, ARRIVES_IN_RUN, 3>, ReceivedRecord<S_NTF_133_4, ARRIVES_IN_RUN, 4>,
    ReceivedRecord<S_NTF_133_5, ARRIVES_IN_RUN, 5>, ReceivedRecord<S_NTF_133_6, ARRIVES_IN_RUN, 6>,
    ReceivedRecord<S_NTF_133_7, ARRIVES_IN_RUN, 7>, ReceivedRecord<S_NTF_133_8, ARRIVES_IN_RUN, 8>,
    ReceivedRecord<S_NTF_133_9, ARRIVES_IN_RUN, 9>, ReceivedRecord<S_NTF_133_10, ARRIVES_IN_RUN, 10>,
    ReceivedRecord<S_NTF_133_11, ARRIVES_IN_RUN, 11>, ReceivedRecord<S_NTF_133_12, ARRIVES_IN_RUN, 12>,
    ReceivedRecord<S_NTF_133_13, ARRIVES_IN_RUN, 13>, ReceivedRecord<S_NTF_133_14, ARRIVES_IN_RUN, 14>,
    ReceivedRecord<S_NTF_133_15, ARRIVES_IN_RUN, 15>, ReceivedRecord<S_NTF_133_16, ARRIVES_IN_RUN, 16>,
    ReceivedRecord<S_NTF_133_17, ARRIVES_IN_RUN, 17>, ReceivedRecord<S_NTF_133_18, ARRIVES_IN_RUN, 18>,
    ReceivedRecord<S_NTF_133_19, ARRIVES_IN_RUN, 19>, ReceivedRecord<S_NTF_133_20, ARRIVES_IN_RUN, 20>,
    ReceivedRecord<S_NTF_133_21, ARRIVES_IN_RUN, 21>, ReceivedRecord<S_NTF_133_22, ARRIVES_IN_RUN, 22>,
    ReceivedRecord<S_NTF_133_23, ARRIVES_IN_RUN, 23>, ReceivedRecord<S_NTF_133_24, ARRIVES_IN_RUN, 24>,
    ReceivedRecord<S_NTF_133_25, ARRIVES_IN_RUN, 25>, ReceivedRecord<S_NTF_133_26, ARRIVES_IN_RUN, 26>,
    ReceivedRecord<S_NTF_133_27, ARRIVES_IN_RUN, 27>, ReceivedRecord<S_NTF_133_28, ARRIVES_IN_RUN, 28>,
    ReceivedRecord<S_NTF_133_29, ARRIVES_IN_RUN, 29>, ReceivedRecord<S_NTF_133_30, ARRIVES_IN_RUN, 30>,
    ReceivedRecord<S_NTF_133_31, ARRIVES_IN_RUN, 31>, ReceivedRecord<S_NTF_133_32, ARRIVES_IN_RUN, 32>,
    ReceivedRecord<S_NTF_133_128>, ReceivedRecord<S_NTF_133_129>, ReceivedRecord<S_NTF_133_130>,
    // Category 138: the storage notices (its list, an item in a slot, an emptied slot, the close).
    ReceivedRecord<S_NTF_138_22>, ReceivedRecord<S_NTF_138_33>, ReceivedRecord<S_NTF_138_36>,
    ReceivedRecord<S_NTF_138_37>, ReceivedRecord<S_NTF_138_38>,
    // Category 138: the exchange's notices, the offered list and its close, the skill slots and the
    // trade grid's title; notice 50 is accepted unread.
    ReceivedRecord<S_NTF_138_1>, ReceivedRecord<S_NTF_138_2>, ReceivedRecord<S_NTF_138_3>, ReceivedRecord<S_NTF_138_4>,
    ReceivedRecord<S_NTF_138_5>, ReceivedRecord<S_NTF_138_6>, ReceivedRecord<S_NTF_138_7>, ReceivedRecord<S_NTF_138_8>,
    ReceivedRecord<S_NTF_138_9>, ReceivedRecord<S_NTF_138_10>, ReceivedRecord<S_NTF_138_11>, ReceivedRecord<S_NTF_138_21>,
    ReceivedRecord<S_NTF_138_39>, ReceivedRecord<S_NTF_138_41>, ReceivedRecord<S_NTF_138_48>,
    ReceivedRecord<S_NTF_138_50, ARRIVES_UNREAD>, ReceivedRecord<S_NTF_138_51>,
    // Category 139: dialog prompts, the marker board, point and area values and single values.
    ReceivedRecord<S_NTF_139_1>, ReceivedRecord<S_NTF_139_2>, ReceivedRecord<S_NTF_139_3>, ReceivedRecord<S_NTF_139_9>,
    ReceivedRecord<S_NTF_139_10>, ReceivedRecord<S_NTF_139_11>, ReceivedRecord<S_NTF_139_12>,
    ReceivedRecord<S_NTF_139_13>, ReceivedRecord<S_NTF_139_14>, ReceivedRecord<S_NTF_139_15>,
    ReceivedRecord<S_NTF_139_16>, ReceivedRecord<S_NTF_139_17>, ReceivedRecord<S_NTF_139_18>,
    ReceivedRecord<S_NTF_139_19>, ReceivedRecord<S_NTF_139_20>, ReceivedRecord<S_NTF_139_21>,
    ReceivedRecord<S_NTF_139_22>, ReceivedRecord<S_NTF_139_23>, ReceivedRecord<S_NTF_139_24>,
    ReceivedRecord<S_NTF_139_25>, ReceivedRecord<S_NTF_139_26>, ReceivedRecord<S_NTF_139_27>,
    ReceivedRecord<S_NTF_139_28>, ReceivedRecord<S_NTF_139_29>, ReceivedRecord<S_NTF_139_30>,
    ReceivedRecord<S_NTF_139_31>, ReceivedRecord<S_NTF_139_32>, ReceivedRecord<S_NTF_139_33>,
    ReceivedRecord<S_NTF_139_34>, ReceivedRecord<S_NTF_139_35>, ReceivedRecord<S_NTF_139_36>,
    ReceivedRecord<S_NTF_139_37>, ReceivedRecord<S_NTF_139_38>, ReceivedRecord<S_NTF_139_39>,
    ReceivedRecord<S_NTF_139_40>, ReceivedRecord<S_NTF_139_42>, ReceivedRecord<S_NTF_139_43>,
    ReceivedRecord<S_NTF_139_44>, ReceivedRecord<S_NTF_139_45>, ReceivedRecord<S_NTF_139_46>,
    ReceivedRecord<S_NTF_139_49>, ReceivedRecord<S_NTF_139_51>, ReceivedRecord<S_NTF_139_52>,
    ReceivedRecord<S_NTF_139_53>, ReceivedRecord<S_NTF_139_54>,
    // Category 140: the friend-list notices (7 and 8 are not accepted).
    ReceivedRecord<S_NTF_140_1>, ReceivedRecord<S_NTF_140_2>, ReceivedRecord<S_NTF_140_3>, ReceivedRecord<S_NTF_140_4>,
    ReceivedRecord<S_NTF_140_5>, ReceivedRecord<S_NTF_140_6>, ReceivedRecord<S_NTF_140_9>,
    ReceivedRecord<S_NTF_140_10>,
    // Category 142: the named message and the plain text that go with category 16.
    ReceivedRecord<S_NTF_142_5>, ReceivedRecord<S_NTF_142_6>,
    // Category 143: the target, text and call notices on their own; the combat items of packed
    // runs (51 to 63, item code = id). Item 71 lists an offer and takes it at once, as 23.
    ReceivedRecord<S_NTF_143_1>, ReceivedRecord<S_NTF_143_3>, ReceivedRecord<S_NTF_143_4>,
    ReceivedRecord<S_NTF_143_14>, ReceivedRecord<S_NTF_143_32>, ReceivedRecord<S_NTF_143_37>,
    ReceivedRecord<S_NTF_143_39>, ReceivedRecord<S_NTF_143_40>, ReceivedRecord<S_NTF_143_41>,
    ReceivedRecord<S_NTF_143_45>,
    // The item offer notices.
    ReceivedRecord<S_NTF_143_22>, ReceivedRecord<S_NTF_143_23>, ReceivedRecord<S_NTF_143_29>,
    ReceivedRecord<S_NTF_143_30>,
    ReceivedRecord<S_NTF_143_51, ARRIVES_IN_RUN, 51>, ReceivedRecord<S_NTF_143_52, ARRIVES_IN_RUN, 52>,
    ReceivedRecord<S_NTF_143_53, ARRIVES_IN_RUN, 53>, ReceivedRecord<S_NTF_143_54, ARRIVES_IN_RUN, 54>,
    ReceivedRecord<S_NTF_143_55, ARRIVES_IN_RUN, 55>, ReceivedRecord<S_NTF_143_56, ARRIVES_IN_RUN, 56>,
    ReceivedRecord<S_NTF_143_57, ARRIVES_IN_RUN, 57>, ReceivedRecord<S_NTF_143_58, ARRIVES_IN_RUN, 58>,
    ReceivedRecord<S_NTF_143_59, ARRIVES_IN_RUN, 59>, ReceivedRecord<S_NTF_143_60, ARRIVES_IN_RUN, 60>,
    ReceivedRecord<S_NTF_143_61, ARRIVES_IN_RUN, 61>, ReceivedRecord<S_NTF_143_62, ARRIVES_IN_RUN, 62>,
    ReceivedRecord<S_NTF_143_63, ARRIVES_IN_RUN, 63>, ReceivedRecord<S_NTF_143_71, ARRIVES_IN_RUN, 71>,
    // Category 146: the world time pushed by the server.
    ReceivedRecord<S_NTF_146_1>, ReceivedRecord<S_NTF_146_2>,
    // Category 149: the item notices.
    ReceivedRecord<S_NTF_149_1>, ReceivedRecord<S_NTF_149_6>, ReceivedRecord<S_NTF_149_7>, ReceivedRecord<S_NTF_149_8>,
    ReceivedRecord<S_NTF_149_14>, ReceivedRecord<S_NTF_149_15>,
    // Category 150: skill use, only in packed runs (item code = id); 37 is decoded and ignored.
    ReceivedRecord<S_NTF_150_33, ARRIVES_IN_RUN, 33>, ReceivedRecord<S_NTF_150_34, ARRIVES_IN_RUN, 34>,
    ReceivedRecord<S_NTF_150_35, ARRIVES_IN_RUN, 35>, ReceivedRecord<S_NTF_150_36, ARRIVES_IN_RUN, 36>,
    ReceivedRecord<S_NTF_150_37, ARRIVES_IN_RUN, 37, false>, ReceivedRecord<S_NTF_150_38, ARRIVES_IN_RUN, 38>,
    ReceivedRecord<S_NTF_150_39, ARRIVES_IN_RUN, 39>, ReceivedRecord<S_NTF_150_40, ARRIVES_IN_RUN, 40>,
    ReceivedRecord<S_NTF_150_46, ARRIVES_IN_RUN, 46>, ReceivedRecord<S_NTF_150_47, ARRIVES_IN_RUN, 47>,
    ReceivedRecord<S_NTF_150_48, ARRIVES_IN_RUN, 48>, ReceivedRecord<S_NTF_150_49, ARRIVES_IN_RUN, 49>,
    ReceivedRecord<S_NTF_150_50, ARRIVES_IN_RUN, 50>, ReceivedRecord<S_NTF_150_64, ARRIVES_IN_RUN, 64>,
    ReceivedRecord<S_NTF_150_65, ARRIVES_IN_RUN, 65>, ReceivedRecord<S_NTF_150_72, ARRIVES_IN_RUN, 72>,
    ReceivedRecord<S_NTF_150_73, ARRIVES_IN_RUN, 73>, ReceivedRecord<S_NTF_150_74, ARRIVES_IN_RUN, 74>,
    // Category 151: the weather pushed by the server.
    ReceivedRecord<S_NTF_151_1>,
    // Category 152: the match feature's notices and those of the category-38 state (37 to 42).
    ReceivedRecord<S_NTF_152_11>, ReceivedRecord<S_NTF_152_12>, ReceivedRecord<S_NTF_152_13>,
    ReceivedRecord<S_NTF_152_14>, ReceivedRecord<S_NTF_152_15>, ReceivedRecord<S_NTF_152_17>,
    ReceivedRecord<S_NTF_152_19>, ReceivedRecord<S_NTF_152_20>, ReceivedRecord<S_NTF_152_21>,
    ReceivedRecord<S_NTF_152_23>, ReceivedRecord<S_NTF_152_24>, ReceivedRecord<S_NTF_152_37>,
    ReceivedRecord<S_NTF_152_38>, ReceivedRecord<S_NTF_152_39>, ReceivedRecord<S_NTF_152_40>,
    ReceivedRecord<S_NTF_152_42>, ReceivedRecord<S_NTF_152_45>,
    // Category 153: the actor index and lists; 1 and 2 only in packed runs.
    ReceivedRecord<S_NTF_153_1, ARRIVES_IN_RUN, 68>, ReceivedRecord<S_NTF_153_2, ARRIVES_IN_RUN, 67>,
    ReceivedRecord<S_NTF_153_3>, ReceivedRecord<S_NTF_153_4>, ReceivedRecord<S_NTF_153_5>,
    ReceivedRecord<S_NTF_153_6>, ReceivedRecord<S_NTF_153_8>, ReceivedRecord<S_NTF_153_9>,
    ReceivedRecord<S_NTF_153_10>, ReceivedRecord<S_NTF_153_11>, ReceivedRecord<S_NTF_153_12>,
    ReceivedRecord<S_NTF_153_13>, ReceivedRecord<S_NTF_153_14>, ReceivedRecord<S_NTF_153_15>,
    ReceivedRecord<S_NTF_153_16>, ReceivedRecord<S_NTF_153_17>, ReceivedRecord<S_NTF_153_18>,
    // Category 155: the clan relation notices.
    ReceivedRecord<S_NTF_155_2>, ReceivedRecord<S_NTF_155_3>, ReceivedRecord<S_NTF_155_6>, ReceivedRecord<S_NTF_155_8>,
    ReceivedRecord<S_NTF_155_11>, ReceivedRecord<S_NTF_155_13>, ReceivedRecord<S_NTF_155_14>,
    ReceivedRecord<S_NTF_155_15>, ReceivedRecord<S_NTF_155_16>, ReceivedRecord<S_NTF_155_17>,
    ReceivedRecord<S_NTF_155_18>, ReceivedRecord<S_NTF_155_19>, ReceivedRecord<S_NTF_155_20>,
    ReceivedRecord<S_NTF_155_21>,
    // Category 156: the timer's notices.
    ReceivedRecord<S_NTF_156_2>, ReceivedRecord<S_NTF_156_3>, ReceivedRecord<S_NTF_156_4>, ReceivedRecord<S_NTF_156_5>,
    // Category 157: the registration notices of category 38.
    ReceivedRecord<S_NTF_157_3>, ReceivedRecord<S_NTF_157_4>, ReceivedRecord<S_NTF_157_5>, ReceivedRecord<S_NTF_157_6>,
    ReceivedRecord<S_NTF_157_15>>;

namespace received_detail {

template <class R, class F>
int BuildAndCall(F& f)
{
    R record;
    ConstructRecord(record);
    return f(record);
}

// Row lists joined in order: declared only, for the type of a fold over a table.
template <class... A, class... B>
ReceivedRecordRows<A..., B...> operator+(ReceivedRecordRows<A...>, ReceivedRecordRows<B...>);

template <bool Keep, class Row>
using RowIf = std::conditional_t<Keep, ReceivedRecordRows<Row>, ReceivedRecordRows<>>;

// The rows of category C that arrive on their own, and those its handler takes, in table order.
// Only these rows are expanded into code for C: expanding every row of the table for every
// category made tens of thousands of empty function instances, each in the debug information.
template <uint8_t C, class... Rows>
auto AloneRowsOf(ReceivedRecordRows<Rows...>)
    -> decltype((ReceivedRecordRows<>{} + ... + RowIf<Rows::kCategory == C && Rows::kAlone, Rows>{}));
template <uint8_t C, class... Rows>
auto HandledRowsOf(ReceivedRecordRows<Rows...>)
    -> decltype((ReceivedRecordRows<>{} + ... + RowIf<Rows::kCategory == C && Rows::kHandled, Rows>{}));
template <class... Rows>
auto ItemRowsOf(ReceivedRecordRows<Rows...>)
    -> decltype((ReceivedRecordRows<>{} + ... + RowIf<Rows::kItemCode != 0, Rows>{}));

template <class Row, class F>
bool TryAlone(uint8_t id, int& result, F& f)
{
    if (Row::kId != id)
        return false;
    if constexpr ((Row::kArrival & ARRIVES_UNREAD) != 0)
        result = 0;
    else
        result = BuildAndCall<typename Row::Record>(f);
    return true;
}

template <class... Rows, class F>
int WithNewAlone(ReceivedRecordRows<Rows...>, uint8_t id, F& f)
{
    int result = -1;
    (void)(TryAlone<Rows>(id, result, f) || ...);
    return result;
}

template <class Row, class F>
bool TryHandled(S_MSG_HEADER& header, int& result, F& f)
{
    if (Row::kCategory != header.category || Row::kId != header.id)
        return false;
    result = f(static_cast<typename Row::Record&>(header));
    return true;
}

template <class... Rows, class F>
int WithHandled(ReceivedRecordRows<Rows...>, S_MSG_HEADER& header, int unknown, F& f)
{
    int result = unknown;
    (void)(TryHandled<Rows>(header, result, f) || ...);
    return result;
}

template <class Row, class F>
bool TryItem(uint8_t code, int& result, F& f)
{
    if (Row::kItemCode != code)
        return false;
    typename Row::Record record;
    ConstructRecord(record);
    result = f(record, Row::kArrival);
    return true;
}

template <class... Rows, class F>
int WithItem(ReceivedRecordRows<Rows...>, uint8_t code, F& f)
{
    int result = -1;
    (void)(TryItem<Rows>(code, result, f) || ...);
    return result;
}

// The table's own rules: one row per (category, id) and per item code; an item code exactly on the
// rows that arrive in packed runs; the compact form only for replies; no requests; an unread
// record never in a packed run.
struct S_ROW_FACTS
{
    uint16_t key;
    uint8_t itemCode;
    uint8_t arrival;
    ERecordFamily family;
};

template <class... Rows>
constexpr bool RowsKeepTheirRules(ReceivedRecordRows<Rows...>)
{
    const S_ROW_FACTS rows[] = {{static_cast<uint16_t>(Rows::kCategory << 8 | Rows::kId), Rows::kItemCode,
                                 Rows::kArrival, Rows::Record::kFamily}...};
    const int n = static_cast<int>(sizeof...(Rows));
    for (int i = 0; i < n; ++i) {
        const S_ROW_FACTS& r = rows[i];
        const bool inRun = (r.arrival & (ARRIVES_IN_RUN | ARRIVES_COMPACT)) != 0;
        if ((r.itemCode != 0) != inRun || r.family == ERecordFamily::Request)
            return false;
        if ((r.arrival & ARRIVES_COMPACT) != 0 && (r.family != ERecordFamily::Reply || (r.arrival & ARRIVES_IN_RUN)))
            return false;
        if ((r.arrival & ARRIVES_UNREAD) != 0 && r.arrival != ARRIVES_UNREAD)
            return false;
        for (int j = i + 1; j < n; ++j)
            if (rows[j].key == r.key || (r.itemCode != 0 && rows[j].itemCode == r.itemCode))
                return false;
    }
    return true;
}

} // namespace received_detail

static_assert(received_detail::RowsKeepTheirRules(ReceivedRecordTable{}),
              "the received-record table has a (category, id) or an item code twice, or a row breaks its form");

// Builds the record of category C's row with this id that arrives on its own, zero-filled on the
// stack, and calls f with it: f's result. 0 without calling f for an id accepted unread; -1 when
// category C has no such row.
template <uint8_t C, class F>
int WithNewReceivedRecord(uint8_t id, F&& f)
{
    return received_detail::WithNewAlone(decltype(received_detail::AloneRowsOf<C>(ReceivedRecordTable{})){}, id, f);
}

// Calls f with the received record as the type of its row in category C, when the category's
// handler takes that row: f's result, or `unknown` when there is no such row. This is the one
// place a record header is taken as its full record, and only for the type its row names.
template <uint8_t C, class F>
int WithHandledRecord(S_MSG_HEADER& header, int unknown, F&& f)
{
    return received_detail::WithHandled(decltype(received_detail::HandledRowsOf<C>(ReceivedRecordTable{})){}, header,
                                        unknown, f);
}

// Builds the record of the row with this packed-run item code zero-filled and calls f(record,
// arrival): f's result, or -1 when no row has the code.
template <class F>
int WithNewItemRecord(uint8_t code, F&& f)
{
    return received_detail::WithItem(decltype(received_detail::ItemRowsOf(ReceivedRecordTable{})){}, code, f);
}
