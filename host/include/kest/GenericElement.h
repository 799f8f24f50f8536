#pragma once
#include <string>

#include "kest/Element.h"

namespace kest {

// How the host makes a new element; its meaning is the host's.
enum class ElementCreationOptions : int32_t { Normal = 0 };

// An element whose behaviour comes from the external object a module gives it.
class KEST_API IGenericElement : public IElement {
public:
    ~IGenericElement() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    static const UniIdentity& GetImplementationUid();

    // Creates an element in the document, or null without a document.
    static IGenericElement* Create(IDocument* document, const std::wstring& name, const UniIdentity& categoryUid);
    // Creates an unnamed element of the category that owns `externalObject`,
    // bound to it. The class GUID, the options, the GUID after them and the
    // flag are recorded by no part of this host. Null without a document or
    // object (the object is then destroyed).
    static IGenericElement* Create(IDocument* document, OwnerPtr<IExternalObject> externalObject, const Guid& classGuid,
                                   const UniIdentity& categoryUid, ElementCreationOptions options,
                                   const Guid& reservedGuid, bool flag);

    virtual IExternalObject* GetExternalObject() = 0;
    virtual const IExternalObject* GetExternalObject() const = 0;
    // Takes ownership and binds the object to the element.
    virtual bool SetExternalObject(OwnerPtr<IExternalObject> object) = 0;
};

// A type element that modules describe through external data.
class KEST_API IGenericType : public IElement {
public:
    ~IGenericType() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    static const UniIdentity& GetImplementationUid();

    // Creates a type element named `name` through the installed factory, or
    // null without a document or when the factory makes none.
    static IGenericType* Create(IDocument* document, const std::wstring& name);

    // The host's own factory, the one Create uses until another is installed.
    static IGenericType* CreateByHost(IDocument* document, const std::wstring& name);
    using Factory = IGenericType* (*)(IDocument* document, const std::wstring& name);
    // Installs the factory Create goes through (null: the host's own) and
    // answers the one it replaces.
    static Factory SetCreationFactory(Factory factory);
};

// A placed instance of a family type. Modules keep their data in its
// external-data component.
class KEST_API IInstance : public IElement {
public:
    ~IInstance() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    static const UniIdentity& GetImplementationUid();
};

// How an instance is made; its meaning is the host's.
enum class InstanceCreationFlag : int32_t { Normal = 0 };

// A family type: it makes instances of its category.
class KEST_API IInstanceType : public IElement {
public:
    ~IInstanceType() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    static const UniIdentity& GetImplementationUid();

    // Creates a type named `name` whose instances have the category
    // `categoryUid`; null without a document.
    static IInstanceType* Create(IDocument* document, const std::wstring& name, const UniIdentity& categoryUid);

    // A new instance of this type named `name`, with the type's category and
    // the type as its type; null when the type is in no document. The flag,
    // the options and `hostOption` are the host's: this host makes every
    // instance the same way.
    virtual IInstance* CreateInstance(const std::wstring& name, InstanceCreationFlag flag,
                                      ElementCreationOptions options, bool hostOption) = 0;
};

}  // namespace kest
