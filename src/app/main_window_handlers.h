#pragma once
// The main window's handlers that are window logic alone. All run on the window's thread.

void MainWindowCreated();
void MainWindowDestroying();
void FetchButtonClicked();
void QualityChanged();
void TitleClicked();
void TimerTick();
void CopyUrlSelected();
void SaveCoverSelected();
void SaveFaceSelected();

// Each shows one pop-up menu.
void CoverPictureLeftPressed();
void CoverPictureRightPressed();
void FacePictureLeftPressed();
void FacePictureRightPressed();
void PartsListMenuRequested();
