/* SPDX-License-Identifier: MIT */
/* The flat C interface between the Lazarus IDE package and the add-in: plain types only, so that
   the package's Pascal declares the same signatures (package/quorvelbridge.pas). The caller checks
   quorvel_lazarus_version() first. Texts are UTF-8 and zero-terminated; a text written into the
   caller's buffer is cut to its size, and the call returns the whole text's length in bytes. */
#ifndef QUORVEL_LAZARUS_H
#define QUORVEL_LAZARUS_H

#ifdef __cplusplus
extern "C" {
#endif

#define QUORVEL_LAZARUS_VERSION 1

#if defined(QUORVEL_LAZARUS_BUILDING) && defined(__GNUC__)
#define QUORVEL_LAZARUS_EXPORT __attribute__((visibility("default")))
#else
#define QUORVEL_LAZARUS_EXPORT
#endif

/* What quorvel_lazarus_run_verb did. */
#define QUORVEL_LAZARUS_DONE 0       /* the verb ran and had nothing to paste (the dialog) */
#define QUORVEL_LAZARUS_PASTED 1     /* the verb's text was handed to the paste callback */
#define QUORVEL_LAZARUS_NOT_PASTED 2 /* nothing was pasted; why says which verb and why */
#define QUORVEL_LAZARUS_BUSY 3       /* another verb is still running: this one did nothing */

typedef struct quorvel_lazarus quorvel_lazarus;

/* Receives a verb's text, after the verb has returned; context is the caller's. */
typedef void (*quorvel_lazarus_paste)(void* context, const char* text, int length);

QUORVEL_LAZARUS_EXPORT int quorvel_lazarus_version(void);

/* Loads libquorvel.so from the folder of this library, never by a search, on Qt's platform
   qt_platform ("xcb" for the GTK 2 IDE; null or "" leaves Qt's choice) and, when x_display is
   neither null nor "", on that X display. Returns null when the add-in could not be loaded, with
   why written to why. */
QUORVEL_LAZARUS_EXPORT quorvel_lazarus* quorvel_lazarus_open(const char* qt_platform,
                                                             const char* x_display, char* why,
                                                             int why_size);
/* Disposes of the verb client, runs the add-in's exit entry and unloads it. */
QUORVEL_LAZARUS_EXPORT void quorvel_lazarus_close(quorvel_lazarus* host);

QUORVEL_LAZARUS_EXPORT int quorvel_lazarus_menu_text(quorvel_lazarus* host, char* text,
                                                     int text_size);
QUORVEL_LAZARUS_EXPORT int quorvel_lazarus_verb_total(quorvel_lazarus* host);
QUORVEL_LAZARUS_EXPORT int quorvel_lazarus_verb_text(quorvel_lazarus* host, int verb, char* text,
                                                     int text_size);
QUORVEL_LAZARUS_EXPORT int quorvel_lazarus_verb_enabled(quorvel_lazarus* host, int verb);

/* Runs the verb. A dialog it shows is modal and transient for the X window owner_window (0: none).
   The text the add-in pastes goes to paste once the verb has returned. */
QUORVEL_LAZARUS_EXPORT int quorvel_lazarus_run_verb(quorvel_lazarus* host, int verb,
                                                    unsigned long owner_window,
                                                    quorvel_lazarus_paste paste, void* context,
                                                    char* why, int why_size);

#ifdef __cplusplus
}
#endif

#endif
