// The model file: one INI file per model, read into and written from Model.
#pragma once

#include <cstdio>

#include "common.h"

enum { MODEL_NAME_LEN = 24, MODEL_ICON_LEN = 24, VIRT_NAME_LEN = 10, MAX_MODEL_NUM = 255 };

// Loads model_num (0 is models/default.ini) into Model and makes it current;
// always 1, also for a missing or broken file.
int CONFIG_ReadModel(int model_num);
// Writes Model as model_num; 1, or 0 when the file could not be written (the old file stays).
int CONFIG_WriteModel(int model_num);
int CONFIG_IsModelChanged();
// Reads a model file with the model reader without loading it: 0 when every
// line was taken, else the first line that was not, MODEL_CHECK_UNREADABLE
// for a file that cannot be opened, MODEL_CHECK_EMPTY for one with no
// setting at all. The loaded model, its protocol and telemetry stay as they
// were; the tick must not run the mixer meanwhile (the browser build's
// single thread, or the main thread with the tick blocked).
enum { MODEL_CHECK_UNREADABLE = -1, MODEL_CHECK_EMPTY = -2 };
int CONFIG_CheckModelFile(const char *path);
// Writes the model when it changed; 1 when saved or unchanged, 0 when the
// save failed (the model then still counts as changed).
int CONFIG_SaveModelIfNeeded();
// How the loaded model's file read: 0 cleanly (or there was none), the
// number of its first bad line, or -1 when it was there but could not be read.
int CONFIG_ModelDamage();
// A model from a damaged file counts as unchanged with what start-up made of
// it (a repaired option, say): only the pilot's own changes write it back.
void CONFIG_AcceptLoadedModel();
void CONFIG_ResetModel();
u8 CONFIG_GetCurrentModel();
const char *get_model_file(char *buffer, int model_num);

// Applies template/<filename> to the loaded model.
int CONFIG_ReadTemplate(const char *filename);

const char *CONFIG_GetIcon(enum ModelType type);
const char *CONFIG_GetCurrentIcon();
void CONFIG_ParseIconName(char *buffer, const char *name);
enum ModelType CONFIG_ParseModelType(const char *text);

// The model file's INI handler (also reads templates).
int CONFIG_ModelIniHandler(void *user, const char *section, const char *name, const char *value);

// Protocol options of [protocol_opts] against a protocol's option table (name,
// values..., null per option; a second null ends it). Returns the handler result.
int CONFIG_AssignProtoOpt(const char *const *opts, const char *key, const char *value);
void CONFIG_WriteProtoOpts(FILE *fh, const char *const *opts);

// Names of the lists the model file uses (index = stored value).
extern const char *const MODEL_TYPE_VAL[3];
extern const char *const RADIO_TX_POWER_VAL[TXPOWER_LAST];
