// The game's shared enumerations: which mini game runs, how the program ends, and what an exercise,
// a block of exercises and a coach tip are made of. Each has a fixed int base, so that any number a
// table file holds can be stored and refused where it is used.
#pragma once

enum eExitCode : int { EXIT_CODE_NONE = 0, EXIT_CODE_GROOVY = 1, NB_EXIT_CODES = 2 };

enum eMiniGame : int { MINIGAME_MENU = 0, MINIGAME_WORKOUT = 1, MINIGAME_ENCYCLOPEDIA = 2, NB_MINIGAME = 3 };

enum eMuscleGroup : int {
    MUSCLE_GROUP_SHOULDERS = 0,
    MUSCLE_GROUP_ARMS = 1,
    MUSCLE_GROUP_OBLIQUE = 2,
    MUSCLE_GROUP_PECTORAL = 3,
    MUSCLE_GROUP_THIGH = 4,
    MUSCLE_GROUP_BUM = 5,
    MUSCLE_GROUP_ABDOMINAL = 6,
    MUSCLE_GROUP_COUNT = 7,
    MUSCLE_GROUP_NONE = 8, // cardio work
};

enum eExerciseType : int {
    EXERCISE_TYPE_RENFO = 0, // strength
    EXERCISE_TYPE_CARDIO = 1,
    EXERCISE_TYPE_PAUSE = 2,
    EXERCISE_TYPE_STRETCH = 3,
    EXERCISE_TYPE_ACTING = 4,
    EXERCISE_TYPE_STAND = 5,
};

enum eLevel : int { LEVEL_NEWB = 0, LEVEL_NORMAL = 1, LEVEL_PRO = 2, LEVEL_COUNT = 3 };

// The posture an exercise ends in.
enum eExerciceTo : int {
    EXERCISE_TO_STAND = 0,
    EXERCISE_TO_WALK = 1,
    EXERCISE_TO_BACK = 2,
    EXERCISE_TO_STAND_ACTING = 3,
    EXERCISE_TO_COUNT = 4,
};

// A 3 by 3 grid, row by row.
enum eCameraPosition : int {
    CAM_POS_LEFT_UP = 0,
    CAM_POS_CENTER_UP = 1,
    CAM_POS_RIGHT_UP = 2,
    CAM_POS_LEFT = 3,
    CAM_POS_CENTER = 4,
    CAM_POS_RIGHT = 5,
    CAM_POS_LEFT_DOWN = 6,
    CAM_POS_CENTER_DOWN = 7,
    CAM_POS_RIGHT_DOWN = 8,
};

// The moment of a workout a coach tip fits.
enum eTipState : int {
    TIP_STATE_BEFORE_WORKOUT = 0,
    TIP_STATE_START_TUTORIAL = 1,
    TIP_STATE_END_TUTORIAL = 2,
    TIP_STATE_BEFORE_WARMUP = 3,
    TIP_STATE_DURING_WARMUP = 4,
    TIP_STATE_START_EXERCISE = 5,
    TIP_STATE_END_EXERCISE = 6,
    TIP_STATE_RELAXATION = 7,
    TIP_STATE_GOOD_TRAINING = 8,
    TIP_STATE_AVERAGE_TRAINING = 9,
    TIP_STATE_BAD_TRAINING = 10,
    TIP_STATE_NEW_SEQUENCE = 11,
    TIP_STATE_GOOD_ENDING = 12,
    TIP_STATE_AVERAGE_ENDING = 13,
    TIP_STATE_COUNT = 14,
};

enum eSex : int { SEX_MALE = 0, SEX_FEMALE = 1 };

enum eSkin : int { SKIN_EUROPEAN = 0, SKIN_AFRICAN = 1, SKIN_ASIAN = 2 };

enum eGoalType : int {
    GOAL_LOOSE_WEIGHT = 0,
    GOAL_KEEP_FIT = 1,
    GOAL_TONE_UP = 2,
    GOAL_DEVELOP_MUSCLES = 3,
    GOAL_RELAX = 4,
};

// The outcome of the last save or load of the profile file.
enum eSaveState : int {
    SAVE_STATE_GROOVY = 0,
    SAVE_STATE_NO_BLOCS = 1,
    SAVE_STATE_NO_INODES = 2,
    SAVE_CURRUPTED = 3,
};

enum eSportsRooms : int {
    SPORTS_ROOM_CONTEMPORARY = 0,
    SPORTS_ROOM_BEACH = 1,
    SPORTS_ROOM_GOLF = 2,
    SPORTS_ROOM_SHIP = 3,
    SPORTS_ROOM_COUNT = 4,
};
