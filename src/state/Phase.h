#pragma once

// Where the user is in start-up and authorisation; decides the screen shown.
enum class Phase { starting, needsClient, needsSignIn, signingIn, ready };
