#include "wall/wall_state.h"

CountedString<1> AddAnswer;
CountedString<1> AnonymousAnswer;
CountedString<1> ChoiceAnswer;
CountedString<30> CallerHandle;
CountedString<30> CallerHandleAsRead;
WallEntry NewEntry;
Text CopyPrefix;
