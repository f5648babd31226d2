#pragma once

// The server password lies in clear text in the memory of both programs: no
// core dump may carry it off, not even one readable by root only. Call first
// thing in main.
void keepSecretsOutOfCoreDumps();
