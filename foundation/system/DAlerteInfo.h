// The description of one alert (kind, message, explanation, window title) with its error
// and assertion forms, and the delegate through which the foundation library raises alerts.
#pragma once

#include <cstdint>

#include "UniChaine.h"

class DAlerteInfo {
 public:
  // The kind of dialogue; the values are what the toolkit and the log read.
  enum eTypeDialogue : std::int32_t {
    kDialogueIndetermine = 0,
    kDialogueQuestion = 1,
    kDialogueInformation = 2,
    kDialogueAttention = 3,
    kDialogueAlerte = 4,
    kDialogueAlerteFugitive = 5,
    kDialogueAttentionBis = 6,
    kDialogueOccupay = 7
  };

  // When set, a default title is decoration + " (" + the application's name + ")".
  static bool avecDecoration;
  static UniChaine decoration;

  // Type 0, empty texts, default title.
  DAlerteInfo();
  // An empty title is replaced by the default one; "'" becomes U+2019 in the three texts,
  // and CR LF or CR becomes LF in the message and the explanation.
  DAlerteInfo(eTypeDialogue type, UniChaine const& message, UniChaine const& explication, UniChaine const& titre);
  // The copy takes the source's full explanation (DonneExplication) and is not normalised again.
  DAlerteInfo(DAlerteInfo const& autre);
  DAlerteInfo& operator=(DAlerteInfo const& autre);
  virtual ~DAlerteInfo();

  eTypeDialogue DonneTypeDialogue() const;
  UniChaine DonneMessage() const;
  virtual UniChaine DonneExplication() const;
  UniChaine DonneTitreFenetre() const;
  // Type 0 and the three texts empty.
  bool EstNULL() const;
  // The message, a space, the explanation.
  UniChaine DonneChainePourStdException() const;
  // Tag of the type, TAB, message, TAB, the stored explanation, TAB.
  UniChaine DonneMessagePourJournalisation() const;

 protected:
  eTypeDialogue type;
  UniChaine message;
  UniChaine explication;
  UniChaine titre;

 public:
  // True when the caller gave no title and the default one was put in.
  bool titreParDefaut;
};

// An alert whose explanation ends with up to three error codes (-1: absent).
class DAlerteInfoErreur : public DAlerteInfo {
 public:
  // The first code comes before the title.
  DAlerteInfoErreur(eTypeDialogue type, UniChaine const& message, UniChaine const& explication, int code1,
                    UniChaine const& titre, int code2 = -1, int code3 = -1);
  // A copy keeps the plain explanation and the codes apart, so the codes are not doubled.
  DAlerteInfoErreur(DAlerteInfoErreur const& autre);
  DAlerteInfoErreur& operator=(DAlerteInfoErreur const& autre);
  UniChaine DonneExplication() const override;

 private:
  int code1;
  int code2;
  int code3;
};

// An assertion message: always the default title.
class DAlerteInfoAssertionQt : public DAlerteInfo {
 public:
  DAlerteInfoAssertionQt(eTypeDialogue type, UniChaine const& message, UniChaine const& explication);
  ~DAlerteInfoAssertionQt() override;
};

// The receiver that the process may register to show the foundation library's alerts.
// Each answer is the value of the pressed button; without a receiver, alerts answer 0.
class DAlerteDeleguay {
 public:
  virtual ~DAlerteDeleguay();
  virtual int TraiteDAlerte(DAlerteInfo const& info) = 0;
  // texte names the remembered answer.
  virtual int TraiteDAlerteRappel(DAlerteInfo const& info, UniChaine const& texte) = 0;

  // Registers the process-wide receiver (null: none). It is never deleted by the library.
  static void MetsDAlerteDeleguay(DAlerteDeleguay* delegue);
  static int DAlerteParDeleguay(DAlerteInfo const& info);
  static int DAlerteRappelParDeleguay(DAlerteInfo const& info, UniChaine const& texte);
};
