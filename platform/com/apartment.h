// Whether the calling thread has initialised COM (internal to the area).
#pragma once

bool PelkoComInitializedOnThread();
