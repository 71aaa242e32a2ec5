#pragma once

namespace qova {

// Where the windows stand. The main window and its start-up (shell) write them; the question
// list (questions) notes the main window's place when the reaction list moves it aside.
struct WindowPlaces {
    bool ReactionWindowShown = false;
    int SavedLeft = 0;  // twips
    int SavedTop = 0;
    // Where the member had the main window (frame position, pixels) when the reaction list
    // moved it aside; it goes back there when the list closes.
    int LeftBeforeList = 0;
    int TopBeforeList = 0;
    int WindowHeight = 6000;
    int WindowWidth = 5800;
};

}  // namespace qova
